// Pixels with no pattern, the same for the same seed: input on which fast forms are compared with
// their plain forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace testsupport {

inline std::vector<uint32_t> RandomPixels(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> pixels(count);
  for (uint32_t& p : pixels) p = uint32_t(random());
  return pixels;
}

}  // namespace testsupport
