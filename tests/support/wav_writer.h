// Test helper: a 16-bit stereo PCM WAV file at 44100 Hz, written into memory.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace testsupport {

constexpr int WAV_RATE = 44100;

// frames frames; frame k holds sample(k) on both channels.
inline std::vector<uint8_t> StereoWav(int frames, const std::function<int16_t(int)>& sample) {
  std::vector<uint8_t> wav;
  auto put = [&wav](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto tag = [&wav](const char* s) { wav.insert(wav.end(), s, s + 4); };
  const uint32_t dataBytes = static_cast<uint32_t>(frames) * 4;
  tag("RIFF");
  put(36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(2, 2);  // channels
  put(WAV_RATE, 4);
  put(WAV_RATE * 4, 4);
  put(4, 2);
  put(16, 2);
  tag("data");
  put(dataBytes, 4);
  for (int k = 0; k < frames; ++k) {
    const uint16_t s = static_cast<uint16_t>(sample(k));
    put(s, 2);
    put(s, 2);
  }
  return wav;
}

}  // namespace testsupport
