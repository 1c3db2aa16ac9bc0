// Where the show's archive is found when it is opened by its bare name: the working directory,
// data/, beside the program, then the desktop's XDG data folders and the installed data folder.
#pragma once

#include <string>
#include <vector>

// The subfolder of a data folder (an XDG data directory, <prefix>/share) that holds the show's pack.
constexpr const char* PACK_SUBFOLDER = "games/qvdemo";

// What the lookup is made from: the program's folder, the installed data folder and the
// environment. A null variable is unset.
struct PackPlaces {
  std::string programFolder;    // the folder of the running program; "" when unknown
  std::string installedFolder;  // <prefix>/share/games/qvdemo of the build; "" for none
  const char* xdgDataHome = nullptr;
  const char* xdgDataDirs = nullptr;
  const char* home = nullptr;
};

// The folders searched after the working directory and data/, in order, each once: the program's
// folder, $XDG_DATA_HOME (or $HOME/.local/share when unset or empty), each of $XDG_DATA_DIRS (or
// /usr/local/share and /usr/share when unset or empty), each with PACK_SUBFOLDER appended, then the
// installed folder. Relative paths in the variables are ignored: the XDG rules allow only absolute ones.
std::vector<std::string> PackFolders(const PackPlaces& places);

// The places of this process: /proc/self/exe, the folder the build installs to, the environment.
PackPlaces PackPlacesOfProcess();

// The folders searched beyond the working directory and data/. Empty until the program installs
// them, so that a test (or the browser) finds an archive only in the working directory.
struct PackLookup {
  std::vector<std::string> folders;
};
extern PackLookup packLookup;

void PackLookupReset();

// Where an archive opened by name is read from: for a bare name (no '/'), the first of name,
// data/name and each of packLookup.folders + "/" + name that exists and is no folder (following
// links; a FIFO or a device is taken too, so that the archive's open refuses it with a line);
// otherwise, or when none does, name itself.
std::string PackPath(const std::string& name);
