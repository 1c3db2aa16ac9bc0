// Fuzz target: LoadSyncFile on the input; whatever loads is written out and must load back the same.
#include <bit>
#include <span>
#include <string>

#include "app/sync_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SyncTables tables;
  std::string error;
  if (!LoadSyncFile(std::span<const uint8_t>(data, size), "sync.txt", tables, error)) {
    // A refusal names the file and says why, on one line.
    if (error.rfind("sync.txt:", 0) != 0 || error.find('\n') != std::string::npos) __builtin_trap();
    return 0;
  }
  // What loads is what the timeline can play.
  if (tables.partStartTimes[0] != 0.0f) __builtin_trap();
  for (int k = 1; k < PART_COUNT; ++k) {
    if (!(tables.partStartTimes[k] > tables.partStartTimes[k - 1] && tables.partStartTimes[k] < SHOW_LENGTH)) {
      __builtin_trap();
    }
  }
  for (const std::vector<float>& track : tables.cueTimes) {
    if (track.size() > size_t(MAX_TRACK_CUES)) __builtin_trap();
    for (float time : track) {
      if (!(time >= 0.0f) || std::bit_cast<uint32_t>(time) >= 0x7f800000u) __builtin_trap();
    }
  }
  // The written text loads back bit for bit.
  const std::string text = WriteSyncText(tables);
  SyncTables back;
  if (!LoadSyncFile({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, "sync.txt", back, error)) {
    __builtin_trap();
  }
  for (int k = 0; k < PART_COUNT; ++k) {
    if (std::bit_cast<uint32_t>(back.partStartTimes[k]) != std::bit_cast<uint32_t>(tables.partStartTimes[k])) {
      __builtin_trap();
    }
  }
  for (int t = 0; t < CUE_TRACK_COUNT; ++t) {
    if (back.cueTimes[t].size() != tables.cueTimes[t].size()) __builtin_trap();
    for (size_t i = 0; i < tables.cueTimes[t].size(); ++i) {
      if (std::bit_cast<uint32_t>(back.cueTimes[t][i]) != std::bit_cast<uint32_t>(tables.cueTimes[t][i])) {
        __builtin_trap();
      }
    }
  }
  // Installing it never fails.
  if (!InstallSync(tables)) __builtin_trap();
  return 0;
}
