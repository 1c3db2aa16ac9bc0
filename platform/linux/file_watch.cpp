// Watching folders with inotify: the events of editors' saves (a write closed, a temporary file
// renamed over the old one, a file removed) reported as changed file names.
#include "platform/file_watch.h"

#include <errno.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

struct FileWatchState {
  int fd = -1;
};
FileWatchState watch;

constexpr uint32_t CHANGE_EVENTS = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;

}  // namespace

bool FileWatchOpen(const std::vector<std::string>& folders, std::string& error) {
  FileWatchClose();
  watch.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch.fd < 0) {
    error = std::string("cannot watch files (") + std::strerror(errno) + ")";
    return false;
  }
  int watched = 0;
  for (const std::string& folder : folders) {
    if (inotify_add_watch(watch.fd, folder.c_str(), CHANGE_EVENTS | IN_ONLYDIR) >= 0) ++watched;
  }
  if (watched == 0) {
    error = "none of the folders to watch could be watched";
    FileWatchClose();
    return false;
  }
  return true;
}

std::vector<std::string> FileWatchPoll() {
  std::vector<std::string> names;
  if (watch.fd < 0) return names;
  // Large enough for many events at once; inotify never splits one event across reads.
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t got = read(watch.fd, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += ssize_t(sizeof(inotify_event) + event->len);
      if (event->len == 0 || (event->mask & IN_ISDIR) != 0) continue;
      // The name is zero-padded to its length.
      std::string name(event->name, strnlen(event->name, event->len));
      if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
  return names;
}

void FileWatchClose() {
  if (watch.fd >= 0) close(watch.fd);
  watch = FileWatchState{};
}
