// Writing the content pack's zip archive with minizip, the same bytes on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One member of the pack: its name in the archive and its bytes.
struct ContentFile {
  std::string name;
  std::vector<uint8_t> bytes;
  bool deflate = true;  // false: stored as it is (already compressed data)
};

// Writes every file in order into a new archive at path, deflated (or stored as it is where the
// file says so), each with the same fixed date and compression level. Returns false (after a message on stderr) when the archive cannot be written.
bool WriteZipArchive(const std::string& path, const std::vector<ContentFile>& files);
