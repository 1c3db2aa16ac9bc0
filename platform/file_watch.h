// Watching folders for files that are written, replaced or removed (--watch). Every platform
// implements these calls; where it cannot watch, FileWatchOpen says so.
#pragma once

#include <string>
#include <vector>

// Starts watching the folders (relative to the working directory) for files closed after writing,
// moved in, moved away or removed; folders that do not exist are left out, except that a folder
// inside another of the folders (data/ in the working directory) is watched whenever it is there:
// made, made again or moved in after the start, and the files it holds as it comes or goes count
// as changed. False, with the reason in `error`, when watching is not possible at all.
bool FileWatchOpen(const std::vector<std::string>& folders, std::string& error);

// The names of the files that changed since the last call, without their folder, each once, in
// the order they first changed. Never waits.
std::vector<std::string> FileWatchPoll();

// Stops watching; also the module reset.
void FileWatchClose();
