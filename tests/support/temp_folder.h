// A fresh empty folder for one test, removed with everything in it at the end (also when the test's
// process ends through exit()), and whole-file reads and writes.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates or replaces the file.
inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The folders not yet removed, each with the process that made it. A death test's child ends
// through exit(), which runs no destructors: on its way out it removes the folders it made itself,
// and never those a forked child shares with its parent.
inline std::vector<std::pair<std::filesystem::path, pid_t>>& LiveTempFolders() {
  static std::vector<std::pair<std::filesystem::path, pid_t>> folders;
  return folders;
}

inline void RemoveLiveTempFolders() {
  std::error_code ignored;
  for (const auto& [path, maker] : LiveTempFolders()) {
    if (maker == getpid()) std::filesystem::remove_all(path, ignored);
  }
}

class TempFolder {
 public:
  std::filesystem::path path;

  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvtest-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder: " + pattern);
    path = pattern;
    // The list is made before the exit handler is registered, so it is still there when that runs.
    LiveTempFolders().emplace_back(path, getpid());
    static const bool removedAtExit = std::atexit(RemoveLiveTempFolders) == 0;
    (void)removedAtExit;
  }
  // Leaves the folder first when it is the working directory.
  ~TempFolder() {
    std::error_code ignored;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path, ignored);
    std::erase_if(LiveTempFolders(), [this](const auto& live) { return live.first == path; });
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Makes the folder the working directory until the folder goes; the one before comes back then.
  void Enter() {
    if (previous_.empty()) previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path);
  }

  std::string operator/(const std::string& name) const { return (path / name).string(); }

  void Write(const std::string& name, std::string_view bytes) const { WriteFile(path / name, bytes); }
  void Write(const std::string& name, std::span<const uint8_t> bytes) const { WriteFile(path / name, bytes); }

 private:
  std::filesystem::path previous_;
};

}  // namespace testsupport
