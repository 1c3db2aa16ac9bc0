// Test helpers for the scene loaders: chunks from bytes, motion files built in code, and a
// scratch working directory that the data archive reads files from.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/mem_chunk.h"

namespace testsupport {

inline MemChunk ChunkFromBytes(const std::string& bytes, const std::string& name = "test.bin") {
  MemChunk chunk;
  chunk.name = name;
  if (!bytes.empty()) {
    chunk.data = std::make_unique<uint8_t[]>(bytes.size());
    std::memcpy(chunk.data.get(), bytes.data(), bytes.size());
  }
  chunk.size = static_cast<int32_t>(bytes.size());
  return chunk;
}

inline void PutLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline void PutLeFloat(std::string& out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  PutLe32(out, bits);
}

// One 92-byte record of a motion file.
struct MotionRecord {
  int32_t time = 0;
  float position[3] = {};
  float rotation[3] = {};
  float scale[3] = {};
  float tension[3] = {};     // of the position, rotation and scale key
  float continuity[3] = {};
  float bias[3] = {};
};

// A motion file: "QMOT", version, keyCount (may differ from the records given), the records.
inline std::string MotionFile(const std::vector<MotionRecord>& records, int version = 2,
                              std::optional<int32_t> keyCount = std::nullopt) {
  std::string out = "QMOT";
  out.push_back(static_cast<char>(version));
  out.append(3, '\0');
  PutLe32(out, static_cast<uint32_t>(keyCount.value_or(int32_t(records.size()))));
  PutLe32(out, 0);
  for (const MotionRecord& r : records) {
    PutLe32(out, static_cast<uint32_t>(r.time));
    for (const float* v : {r.position, r.rotation, r.scale, r.tension, r.continuity, r.bias}) {
      for (int k = 0; k < 3; ++k) PutLeFloat(out, v[k]);
    }
    out.append(16, '\x5A');
  }
  return out;
}

// A fresh empty directory made the working directory for the helper's lifetime.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "qvtest-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace testsupport
