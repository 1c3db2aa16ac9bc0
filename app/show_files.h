// The files the show reads, by name and by identity, and whether writing a name would replace one.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Every file the show would read, gathered once: the archive, and for each name it reads (the
// sync file, the parts' scenes, textures and pictures, the music under each of its names, every
// member of the archive, and the further names given, such as what the parts' set-ups read) the
// name in the working directory and under "data/", where the show takes it in place of the
// archive's copy.
struct ShowFileSet {
  struct Entry {
    std::string path;  // absolute, with every link in the existing part of the path followed
    std::string name;  // as the show reads it ("bk.png", "data/bk.png", "do0z.avi")
  };
  std::vector<Entry> paths;
  struct Identity {
    dev_t device;
    ino_t inode;
    std::string name;
  };
  std::vector<Identity> identities;  // of those that exist, links followed
};

ShowFileSet GatherShowFiles(const std::string& archive, const std::vector<std::string>& furtherNames = {});

// The show's name for the file that writing path would replace or write through: the same path
// (whether the file exists yet or not; the show would read a file made there), or the same file
// under another name (a hard link, a symbolic link). "" when it is none of the show's files.
std::string ReplacedShowFile(const ShowFileSet& files, const std::string& path);

// Whether a file name is one that a folder of recorded frames holds: a frame ("frame_000123.png")
// or the music under one of its names.
bool IsRecordingFileName(const std::string& name);

// The show's name for a file that recording frames into folder would write or replace, by name or
// by identity of the folder's files; "" when none.
std::string ReplacedShowFileInFolder(const ShowFileSet& files, const std::string& folder);
