// Motion files built in code for the scene loader's tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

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

}  // namespace testsupport
