// Watching folders with inotify: the events of editors' saves (a write closed, a temporary file
// renamed over the old one, a file removed) reported as changed file names, and a watched folder
// inside another watched folder taken up and dropped as it is made, removed or moved.
#include "platform/file_watch.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

// One folder asked for. A folder inside another folder asked for (data/ in the working directory)
// may come and go while the watch runs: the events of the folder it is in take it up and drop it.
struct WatchedFolder {
  std::string path;
  int wd = -1;       // its watch; -1 while it is not watched
  int dirFd = -1;    // the folder itself while it is watched, to list what it held once moved away
  int parent = -1;   // the index of the folder asked for that it is in; -1: none
  std::string name;  // its name in that folder
};

struct FileWatchState {
  int fd = -1;
  std::vector<WatchedFolder> folders;
};
FileWatchState watch;

constexpr uint32_t CHANGE_EVENTS = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;
// A folder that holds another folder asked for also hears of folders made in it.
constexpr uint32_t PARENT_EVENTS = CHANGE_EVENTS | IN_CREATE;

std::filesystem::path Normal(const std::string& folder) {
  std::filesystem::path path = std::filesystem::path(folder).lexically_normal();
  if (!path.has_filename() && path.has_parent_path()) path = path.parent_path();
  return path.empty() ? std::filesystem::path(".") : path;
}

class NameList {
 public:
  explicit NameList(std::vector<std::string>& names) : names_(names) {}
  void Add(const std::string& name) {
    if (!name.empty() && std::find(names_.begin(), names_.end(), name) == names_.end()) names_.push_back(name);
  }

 private:
  std::vector<std::string>& names_;
};

// The names of what a folder holds besides folders, sorted; `dirFd` stays open.
std::vector<std::string> FilesIn(int dirFd) {
  std::vector<std::string> names;
  const int copy = dup(dirFd);
  if (copy < 0) return names;
  DIR* dir = fdopendir(copy);
  if (dir == nullptr) {
    close(copy);
    return names;
  }
  rewinddir(dir);
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_type == DT_DIR || std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
      continue;
    }
    names.emplace_back(entry->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool StartWatching(WatchedFolder& folder, uint32_t events) {
  const int wd = inotify_add_watch(watch.fd, folder.path.c_str(), events | IN_ONLYDIR);
  if (wd < 0) return false;
  folder.wd = wd;
  if (folder.dirFd < 0) folder.dirFd = open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return true;
}

void StopWatching(WatchedFolder& folder) {
  // A removed folder's watch has already ended by itself.
  if (folder.wd >= 0) inotify_rm_watch(watch.fd, folder.wd);
  if (folder.dirFd >= 0) close(folder.dirFd);
  folder.wd = -1;
  folder.dirFd = -1;
}

WatchedFolder* FolderOf(int wd) {
  for (WatchedFolder& folder : watch.folders) {
    if (folder.wd == wd) return &folder;
  }
  return nullptr;
}

// A folder was made, moved in, removed or moved away in the watched folder `parentWd`. When it is
// one asked for, it is watched from now on or no longer; the files it holds as it comes (moved in
// whole, or written before its watch began) or goes (moved away whole) have changed for the show.
void FolderCameOrWent(int parentWd, const std::string& name, uint32_t mask, NameList& changed) {
  const WatchedFolder* parent = FolderOf(parentWd);
  if (parent == nullptr) return;
  const int parentIndex = int(parent - watch.folders.data());
  for (WatchedFolder& folder : watch.folders) {
    if (folder.parent != parentIndex || folder.name != name) continue;
    if ((mask & (IN_DELETE | IN_MOVED_FROM)) != 0) {
      if (folder.dirFd >= 0) {
        for (const std::string& file : FilesIn(folder.dirFd)) changed.Add(file);
      }
      StopWatching(folder);
    } else if ((mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
      StopWatching(folder);
      if (StartWatching(folder, CHANGE_EVENTS) && folder.dirFd >= 0) {
        for (const std::string& file : FilesIn(folder.dirFd)) changed.Add(file);
      }
    }
  }
}

}  // namespace

bool FileWatchOpen(const std::vector<std::string>& folders, std::string& error) {
  FileWatchClose();
  watch.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch.fd < 0) {
    error = std::string("cannot watch files (") + std::strerror(errno) + ")";
    return false;
  }
  for (const std::string& path : folders) {
    WatchedFolder folder;
    folder.path = path;
    watch.folders.push_back(std::move(folder));
  }
  std::vector<bool> isParent(watch.folders.size(), false);
  for (WatchedFolder& folder : watch.folders) {
    const std::filesystem::path normal = Normal(folder.path);
    folder.name = normal.filename().string();
    const std::filesystem::path within = normal.has_parent_path() ? normal.parent_path() : ".";
    for (size_t i = 0; i < watch.folders.size(); ++i) {
      if (&watch.folders[i] != &folder && Normal(watch.folders[i].path) == within) {
        folder.parent = int(i);
        isParent[i] = true;
        break;
      }
    }
  }
  int watched = 0;
  for (size_t i = 0; i < watch.folders.size(); ++i) {
    watched += StartWatching(watch.folders[i], isParent[i] ? PARENT_EVENTS : CHANGE_EVENTS) ? 1 : 0;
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
  NameList changed(names);
  // Large enough for many events at once; inotify never splits one event across reads.
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t got = read(watch.fd, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += ssize_t(sizeof(inotify_event) + event->len);
      if (event->len == 0) continue;
      // The name is zero-padded to its length.
      const std::string name(event->name, strnlen(event->name, event->len));
      if ((event->mask & IN_ISDIR) != 0) {
        FolderCameOrWent(event->wd, name, event->mask, changed);
      } else if ((event->mask & CHANGE_EVENTS) != 0 && FolderOf(event->wd) != nullptr) {
        // A folder no longer watched may still have events on their way.
        changed.Add(name);
      }
    }
  }
  return names;
}

void FileWatchClose() {
  for (WatchedFolder& folder : watch.folders) {
    if (folder.dirFd >= 0) close(folder.dirFd);
  }
  if (watch.fd >= 0) close(watch.fd);
  watch = FileWatchState{};
}
