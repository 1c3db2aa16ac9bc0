// The linear-light mix: its ends are the two pictures bit for bit, and the mean luminance of the
// mix is the proportional mix of the two pictures' means.
#include "image/linear_mix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "image/luminance.h"
#include "tests/support/random_pixels.h"

namespace {

double MeanLuminanceOf(const std::vector<uint32_t>& pixels) {
  double sum = 0;
  for (uint32_t p : pixels) {
    sum += 0.2126 * LinearLight(int(p >> 16) & 255) + 0.7152 * LinearLight(int(p >> 8) & 255) +
           0.0722 * LinearLight(int(p) & 255);
  }
  return sum / double(pixels.size());
}

TEST(LinearMix, EndsAreThePicturesAndMeansMixInProportion) {
  const std::vector<uint32_t> a = testsupport::RandomPixels(4096, 1), b = testsupport::RandomPixels(4096, 2);
  std::vector<uint32_t> out(a.size());
  MixLinear(a.data(), b.data(), a.size(), 0, out.data());
  for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(out[i], (a[i] & 0xFFFFFFu) | (b[i] & 0xFF000000u)) << i;
  MixLinear(a.data(), b.data(), a.size(), MIX_ONE, out.data());
  EXPECT_EQ(out, b);
  // Dark against bright pictures as well as random ones: the sRGB curve bends most there.
  std::vector<uint32_t> dark(a.size()), bright(a.size());
  for (size_t i = 0; i < a.size(); ++i) dark[i] = a[i] & 0xFF1F1F1Fu, bright[i] = b[i] | 0x00C0C0C0u;
  const std::vector<uint32_t>* pairs[][2] = {{&a, &b}, {&dark, &bright}, {&bright, &dark}};
  for (const auto& pair : pairs) {
    const double from = MeanLuminanceOf(*pair[0]), to = MeanLuminanceOf(*pair[1]);
    for (int weight : {1, 300, 1024, 2048, 3000, 4095}) {
      MixLinear(pair[0]->data(), pair[1]->data(), a.size(), weight, out.data());
      const double expected = from + (to - from) * weight / MIX_ONE;
      EXPECT_NEAR(MeanLuminanceOf(out), expected, MIX_LUMINANCE_ERROR) << weight;
      // Rounding to the nearest byte keeps the mean far closer than the bound on one pixel.
      EXPECT_NEAR(MeanLuminanceOf(out), expected, 0.001) << weight;
    }
  }
}

}  // namespace
