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

#include "base/mem_chunk.h"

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

inline void PutBe(std::string& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline void PutBeFloat(std::string& out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  PutBe(out, bits, 4);
}

// A zero-terminated string padded to an even length.
inline std::string LwoString(const std::string& text) {
  std::string out = text + '\0';
  if (out.size() % 2 != 0) out.push_back('\0');
  return out;
}

inline std::string LwoChunk(const char* id, const std::string& data) {
  std::string out(id, 4);
  PutBe(out, static_cast<uint32_t>(data.size()), 4);
  return out + data;
}

// The smallest useful LWO2 object: one triangle (offset by shift along x) in one surface "Skin"
// whose image is imageName.
inline std::string TinyLwo(const std::string& imageName, float shift = 0.0f) {
  std::string points;
  const float corners[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (const auto& corner : corners) {
    PutBeFloat(points, corner[0] + shift);
    PutBeFloat(points, corner[1]);
    PutBeFloat(points, corner[2]);
  }
  std::string polygons = "FACE";
  for (int v : {3, 0, 1, 2}) PutBe(polygons, static_cast<uint32_t>(v), 2);
  std::string polygonTags = "SURF";
  PutBe(polygonTags, 0, 2);
  PutBe(polygonTags, 0, 2);
  std::string surface = LwoString("Skin") + "IMAG";
  PutBe(surface, 2, 2);
  PutBe(surface, 1, 2);
  std::string clip;
  PutBe(clip, 1, 4);
  const std::string path = LwoString("Images/" + imageName);
  clip += "STIL";
  PutBe(clip, static_cast<uint32_t>(path.size()), 2);
  clip += path;
  const std::string body = "LWO2" + LwoChunk("TAGS", LwoString("Skin")) + LwoChunk("PNTS", points) +
                           LwoChunk("POLS", polygons) + LwoChunk("PTAG", polygonTags) +
                           LwoChunk("CLIP", clip) + LwoChunk("SURF", surface);
  return LwoChunk("FORM", body);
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
