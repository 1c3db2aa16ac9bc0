// The files the show reads, gathered by path and by identity, checked against a recording's outputs.
#include "app/show_files.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "base/pack_path.h"
#include "base/zip_open.h"
#include "app/content_check.h"
#include "app/music_file.h"
#include "app/sync_file.h"

namespace fs = std::filesystem;

namespace {

// Absolute, with the links of its existing part followed and "." and ".." taken out, so that two
// spellings of one place compare equal.
std::string Resolved(const std::string& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) return path;
  fs::path resolved = fs::weakly_canonical(absolute, error);
  std::string text = (error ? absolute.lexically_normal() : resolved).string();
  // A folder named with a slash at the end is the same folder.
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// A name the show would look up on disk: not absolute, no ".." (as the archive's lookup has it).
bool IsDiskName(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  for (const fs::path& part : fs::path(name)) {
    if (part == "..") return false;
  }
  return true;
}

void Add(ShowFileSet& files, const std::string& path, const std::string& name) {
  files.paths.push_back({Resolved(path), name});
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) files.identities.push_back({info.st_dev, info.st_ino, name});
}

std::string ByIdentity(const ShowFileSet& files, const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return "";
  for (const ShowFileSet::Identity& identity : files.identities) {
    if (identity.device == info.st_dev && identity.inode == info.st_ino) return identity.name;
  }
  return "";
}

}  // namespace

ShowFileSet GatherShowFiles(const std::string& archive, const std::vector<std::string>& furtherNames) {
  ShowFileSet files;
  Add(files, archive, archive);
  // The archive where the show finds it: beside the program or installed as well as here.
  const std::string found = PackPath(archive.c_str());
  if (found != archive) Add(files, found, archive);
  std::vector<std::string> names = ShowFileNames();
  names.emplace_back(SYNC_FILE_NAME);
  for (const std::string& name : ZipMemberNames(found.c_str())) names.push_back(name);
  names.insert(names.end(), furtherNames.begin(), furtherNames.end());
  for (const std::string& name : names) {
    if (!IsDiskName(name)) continue;
    Add(files, name, name);
    Add(files, "data/" + name, "data/" + name);
  }
  return files;
}

std::string ReplacedShowFile(const ShowFileSet& files, const std::string& path) {
  const std::string resolved = Resolved(path);
  for (const ShowFileSet::Entry& entry : files.paths) {
    if (entry.path == resolved) return entry.name;
  }
  return ByIdentity(files, path);
}

bool IsRecordingFileName(const std::string& name) {
  if (IsMusicFileName(name)) return true;
  // "frame_" and six or more digits (PngFrameName's form) and ".png".
  if (name.size() < 16 || name.compare(0, 6, "frame_") != 0 || name.compare(name.size() - 4, 4, ".png") != 0) {
    return false;
  }
  for (size_t i = 6; i + 4 < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

std::string ReplacedShowFileInFolder(const ShowFileSet& files, const std::string& folder) {
  const std::string resolved = Resolved(folder);
  for (const ShowFileSet::Entry& entry : files.paths) {
    const fs::path path(entry.path);
    if (path.parent_path().string() == resolved && IsRecordingFileName(path.filename().string())) return entry.name;
  }
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!IsRecordingFileName(it->path().filename().string())) continue;
    const std::string name = ByIdentity(files, it->path().string());
    if (!name.empty()) return name;
  }
  return "";
}
