// Reading a binary motion file ("QMOT", version 2) into an object's position, rotation and scale keys.
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/mem_reader.h"
#include "scene/scene.h"
#include "base/fatal.h"

namespace {

constexpr int MOTION_HEADER_SIZE = 16;
constexpr int MOTION_RECORD_SIZE = 92;

int32_t ReadLe32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                              uint32_t(p[3]) << 24);
}

float ReadLeFloat(const uint8_t* p) {
  const uint32_t bits = static_cast<uint32_t>(ReadLe32(p));
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void ReadVector(const uint8_t* p, float out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = ReadLeFloat(p + 4 * k);
}

// The message box, then a line that names the file (the box's text has no room for it).
void RejectMotion(const char* format, const MemChunk& chunk) {
  char text[96];
  std::snprintf(text, sizeof text, format, static_cast<int>(chunk.size));
  ShowMessageBox(text, "ERROR");
  std::fprintf(stderr, "%s: not a motion file the show can read: the object keeps its motion\n",
               chunk.name.empty() ? "(no name)" : chunk.name.c_str());
  std::fflush(stderr);
}

}  // namespace

int SceneObject::LoadMotion(MemChunk chunk) {
  uint8_t header[MOTION_HEADER_SIZE] = {};
  int32_t copied = 0;
  ReadMem(chunk, header, MOTION_HEADER_SIZE, &copied);
  if (copied < MOTION_HEADER_SIZE || std::memcmp(header, "QMOT", 4) != 0) {
    RejectMotion("Error Reading Motion memchunk (size %i)", chunk);
    return 0;
  }
  if (header[4] != 2) {
    RejectMotion("Invalid version in Motion memchunk (size %i) should be 2", chunk);
    return 0;
  }

  // The count is only believed as far as the file holds whole records: a damaged count can
  // neither make keys out of nothing nor drive an allocation.
  const int32_t keyCount = ReadLe32(header + 8);
  const int32_t wholeRecords = (chunk.size - chunk.pos) / MOTION_RECORD_SIZE;
  const int32_t records = keyCount < 0 ? 0 : (keyCount < wholeRecords ? keyCount : wholeRecords);

  auto loaded = std::make_unique<Motion>();
  for (int32_t r = 0; r < records; ++r) {
    MotionKey* keys[3] = {loaded->AddPositionKey(), loaded->AddRotationKey(), loaded->AddScaleKey()};
    uint8_t record[MOTION_RECORD_SIZE];
    ReadMem(chunk, record, MOTION_RECORD_SIZE, &copied);
    for (int c = 0; c < 3; ++c) {
      MotionKey* key = keys[c];
      key->curve = 1;
      key->time = ReadLe32(record);
      ReadVector(record + 4 + 12 * c, key->value);  // position, rotation, scale
      key->tension = ReadLeFloat(record + 40 + 4 * c);
      key->continuity = ReadLeFloat(record + 52 + 4 * c);
      key->bias = ReadLeFloat(record + 64 + 4 * c);
    }
    // Bytes 76..91 of the record are read and dropped.
  }
  motion = std::move(loaded);
  chunk.data.reset();
  return 1;
}
