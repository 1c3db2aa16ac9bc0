// Platforms without a file watcher: --watch reports that it is not available.
#include "platform/file_watch.h"

bool FileWatchOpen(const std::vector<std::string>&, std::string& error) {
  error = "watching files is not available on this platform";
  return false;
}

std::vector<std::string> FileWatchPoll() { return {}; }

void FileWatchClose() {}
