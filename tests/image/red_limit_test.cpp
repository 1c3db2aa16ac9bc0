// The red limit over every colour that can be a saturated red: nothing above the limit is left, the
// luminance stays, and what is below it is untouched.
#include "image/red_limit.h"

#include <gtest/gtest.h>

#include <vector>

#include "image/image.h"
#include "image/luminance.h"
#include "image/window_luminance.h"
#include "tests/support/random_pixels.h"

namespace {

bool AboveLimit(uint32_t p) { return double(PixelRed(p)) > RED_LIMIT * RED_UNITS; }

double Luminance(uint32_t p) {
  return 0.2126 * LinearLight(int(p >> 16) & 255) + 0.7152 * LinearLight(int(p >> 8) & 255) +
         0.0722 * LinearLight(int(p) & 255);
}

TEST(RedLimit, NoColourStaysAboveTheLimitAndLuminanceStays) {
  // A saturated red has green and blue of at most a quarter of its red in linear light: bytes
  // below 140 (0.26); the rest of the cube is checked on a coarser grid.
  int limited = 0;
  double worstMove = 0;
  for (int r = 0; r < 256; ++r) {
    for (int g = 0; g < 256; g += g < 140 ? 1 : 9) {
      for (int b = 0; b < 256; b += b < 140 ? 1 : 9) {
        const uint32_t p = PackColour(r, g, b, 0xA5);
        const uint32_t q = LimitRedPixel(p);
        if (!AboveLimit(p)) {
          ASSERT_EQ(q, p) << r << "," << g << "," << b;
          continue;
        }
        ++limited;
        ASSERT_FALSE(AboveLimit(q)) << r << "," << g << "," << b;
        ASSERT_EQ(LimitRedPixel(q), q);
        ASSERT_EQ(q >> 24, 0xA5u);
        worstMove = std::max(worstMove, std::abs(Luminance(q) - Luminance(p)));
      }
    }
  }
  EXPECT_GT(limited, 10000);
  EXPECT_LE(worstMove, RED_LIMIT_LUMINANCE_ERROR);
  // Strong reds keep a red hue: more red than green and blue.
  const uint32_t red = LimitRedPixel(PackColour(255, 0, 0, 255));
  EXPECT_GT(int(red >> 16) & 255, int(red >> 8) & 255);
  EXPECT_GT(int(red >> 16) & 255, int(red) & 255);
}

TEST(RedLimit, APictureIsLimitedPixelByPixel) {
  std::vector<uint32_t> pixels = testsupport::RandomPixels(20000, 11);
  for (size_t i = 0; i < pixels.size(); i += 3) pixels[i] = PackColour(200 + int(i % 56), int(i % 20), int(i % 7), 255);
  const std::vector<uint32_t> before = pixels;
  EXPECT_TRUE(LimitSaturatedRed(pixels.data(), pixels.size()));
  for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(pixels[i], LimitRedPixel(before[i])) << i;
  EXPECT_FALSE(LimitSaturatedRed(pixels.data(), pixels.size()));
  std::vector<uint32_t> grey(100, PackColour(90, 90, 90, 255));
  EXPECT_FALSE(LimitSaturatedRed(grey.data(), grey.size()));
}

}  // namespace
