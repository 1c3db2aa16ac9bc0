// Where the show's archive is found: the working directory, data/, beside the program, the XDG data
// folders and the installed data folder.
#include "base/pack_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#ifndef QV_INSTALLED_PACK_DIR
#define QV_INSTALLED_PACK_DIR ""
#endif

PackLookup packLookup;

namespace {

void AddFolder(std::vector<std::string>& folders, std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) return;
  if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(std::move(folder));
}

void AddDataFolder(std::vector<std::string>& folders, const std::string& base) {
  // Every path in these variables is absolute by the XDG rules; a relative one is invalid.
  if (base.empty() || base[0] != '/') return;
  AddFolder(folders, (base.back() == '/' ? base : base + "/") + PACK_SUBFOLDER);
}

// A name that is there (following links) and is no folder ends the search: a FIFO or a device in
// the working directory is the maker's, and the archive's open names it rather than a pack further
// on being taken silently in its place.
bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

std::vector<std::string> PackFolders(const PackPlaces& places) {
  std::vector<std::string> folders;
  if (!places.programFolder.empty() && places.programFolder[0] == '/') AddFolder(folders, places.programFolder);
  if (places.xdgDataHome != nullptr && places.xdgDataHome[0] != '\0') {
    AddDataFolder(folders, places.xdgDataHome);
  } else if (places.home != nullptr && places.home[0] == '/') {
    AddDataFolder(folders, std::string(places.home) + "/.local/share");
  }
  const std::string dirs =
      places.xdgDataDirs != nullptr && places.xdgDataDirs[0] != '\0' ? places.xdgDataDirs : "/usr/local/share/:/usr/share/";
  for (size_t at = 0; at <= dirs.size();) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    AddDataFolder(folders, dirs.substr(at, end - at));
    at = end + 1;
  }
  if (!places.installedFolder.empty() && places.installedFolder[0] == '/') AddFolder(folders, places.installedFolder);
  return folders;
}

PackPlaces PackPlacesOfProcess() {
  PackPlaces places;
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) {
    std::string program(path, size_t(length));
    const size_t slash = program.rfind('/');
    if (slash != std::string::npos) places.programFolder = program.substr(0, slash == 0 ? 1 : slash);
  }
  places.installedFolder = QV_INSTALLED_PACK_DIR;
  places.xdgDataHome = std::getenv("XDG_DATA_HOME");
  places.xdgDataDirs = std::getenv("XDG_DATA_DIRS");
  places.home = std::getenv("HOME");
  return places;
}

void PackLookupReset() { packLookup = PackLookup{}; }

std::string PackPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return name;
  if (Exists(name)) return name;
  if (Exists("data/" + name)) return "data/" + name;
  for (const std::string& folder : packLookup.folders) {
    std::string path = folder + (folder.back() == '/' ? "" : "/") + name;
    if (Exists(path)) return path;
  }
  return name;
}
