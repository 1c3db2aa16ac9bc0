// Writing a file through a new temporary file with a short name in the same folder and a rename.
#include "base/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// An extension longer than this is not kept, so that the temporary's name stays short whatever
// the name it replaces.
constexpr size_t EXTENSION_MAX = 16;
constexpr int NAME_TRIES = 100;

// The folder part of path with its slash ("" for a name alone), and the extension of its last
// component with its dot ("" when it has none).
void SplitPath(const std::string& path, std::string& folder, std::string& extension) {
  const size_t slash = path.find_last_of('/');
  folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
}

// Six letters or digits that differ from one call to the next and between processes.
std::string RandomLetters() {
  static uint64_t counter = 0;
  uint64_t mixed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                   (uint64_t(getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15ull);
  // A splitmix64 finaliser spreads every input bit over the letters.
  mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;
  mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
  mixed ^= mixed >> 31;
  static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string letters;
  for (int i = 0; i < 6; ++i) {
    letters += LETTERS[mixed % 36];
    mixed /= 36;
  }
  return letters;
}

}  // namespace

bool ReplacingFile::Open(const std::string& path, std::string& error, bool keepExtension) {
  Discard();
  std::string folder, extension;
  SplitPath(path, folder, extension);
  if (!keepExtension || extension.size() > EXTENSION_MAX) extension.clear();
  if (path.empty() || path.back() == '/') {
    error = "cannot create " + path + ": not a file name";
    return false;
  }
  // A FIFO or a device has no contents to keep and cannot be renamed over meaningfully: a pipe's
  // reader waits on that very name. Opening it waits for the reader, as writing into a pipe does.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
    stream_ = std::fopen(path.c_str(), "wbe");
    if (stream_ == nullptr) {
      error = "cannot write " + path + ": " + std::strerror(errno);
      return false;
    }
    path_ = path;
    temporary_ = path;
    pipe_ = true;
    return true;
  }
  for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
    const std::string temporary = folder + ".qv" + RandomLetters() + extension;
    // O_EXCL: never an existing name, nor a link planted under it; 0666 less the umask is the
    // mode of any new file.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error = "cannot create " + path + ": " + std::strerror(errno);
      return false;
    }
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
      error = "cannot create " + path + ": " + std::strerror(errno);
      ::close(fd);
      ::unlink(temporary.c_str());
      return false;
    }
    path_ = path;
    temporary_ = temporary;
    return true;
  }
  error = "cannot create " + path + ": no free temporary name beside it";
  return false;
}

bool ReplacingFile::CloseStream(std::string& error) {
  if (stream_ == nullptr) return true;
  const bool failed = std::ferror(stream_) != 0;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (failed || !closed) {
    error = "cannot write " + path_ + (failed ? std::string() : ": " + std::string(std::strerror(errno)));
    Discard();
    return false;
  }
  return true;
}

bool ReplacingFile::Complete(const std::string& name, bool durable, std::string& error) {
  if (temporary_.empty()) {
    error = "cannot write " + name + ": it was not opened";
    return false;
  }
  if (stream_ != nullptr) {
    bool ok = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    int code = errno;
    // A pipe or a device cannot be synced, and holds nothing to keep.
    if (ok && durable && !pipe_ && ::fsync(::fileno(stream_)) != 0) {
      ok = false;
      code = errno;
    }
    if (!CloseStream(error)) return false;
    if (!ok) {
      error = "cannot write " + name + ": " + std::strerror(code);
      Discard();
      return false;
    }
  }
  return true;
}

bool ReplacingFile::Commit(std::string& error, bool durable) {
  if (!Complete(path_, durable, error)) return false;
  if (pipe_) {
    Discard();
    return true;
  }
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    error = "cannot write " + path_ + ": " + std::strerror(errno);
    Discard();
    return false;
  }
  temporary_.clear();
  return true;
}

bool ReplacingFile::CommitNew(const std::string& name, std::string& error, bool& exists) {
  exists = false;
  if (!Complete(name, true, error)) return false;
  if (pipe_) {
    Discard();
    return true;
  }
  if (::link(temporary_.c_str(), name.c_str()) != 0) {
    exists = errno == EEXIST;
    error = "cannot write " + name + ": " + std::strerror(errno);
    if (!exists) Discard();
    return false;
  }
  ::unlink(temporary_.c_str());
  temporary_.clear();
  return true;
}

void ReplacingFile::Discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty() && !pipe_) ::unlink(temporary_.c_str());
  temporary_.clear();
  pipe_ = false;
}

bool ReplaceFileWith(const std::string& path, std::span<const uint8_t> bytes, std::string& error, bool durable) {
  ReplacingFile file;
  if (!file.Open(path, error)) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size()) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return file.Commit(error, durable);
}
