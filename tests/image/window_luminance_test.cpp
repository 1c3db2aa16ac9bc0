// Per-pixel luminance and red in fixed point against the definitions, and the means of every
// window against sums taken one window at a time.
#include "image/window_luminance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "image/image.h"
#include "image/luminance.h"
#include "tests/support/random_pixels.h"

namespace {

TEST(WindowLuminance, PixelsMatchTheDefinitions) {
  // White comes out exactly at LUMINANCE_ONE and black exactly at zero, whatever the alpha byte
  // holds.
  EXPECT_EQ(PixelLuminance(PackColour(255, 255, 255, 0)), LUMINANCE_ONE);
  EXPECT_EQ(PixelLuminance(PackColour(0, 0, 0, 255)), 0u);
  // Pure red is 1 in linear light, with green and blue at 0, so its red measure is (1 - 0 - 0) *
  // 320 * RED_UNITS.
  EXPECT_EQ(PixelRed(PackColour(255, 0, 0, 255)), 320 * RED_UNITS);
  for (uint32_t p : testsupport::RandomPixels(5000, 7)) {
    const double r = LinearLight(int(p >> 16) & 255), g = LinearLight(int(p >> 8) & 255), b = LinearLight(int(p) & 255);
    // Fixed point may differ from the weighted sum of linear channels by up to 1.5 units of
    // rounding.
    EXPECT_NEAR(PixelLuminance(p), (0.2126 * r + 0.7152 * g + 0.0722 * b) * LUMINANCE_ONE, 1.5);
    // The r > 0 test keeps black, whose share would be 0/0, out of the saturated set.
    const bool saturated = r > 0 && r / (r + g + b) >= 0.8;
    EXPECT_EQ(IsSaturatedRed(p), saturated) << std::hex << p;
    EXPECT_NEAR(PixelRed(p), saturated ? (r - g - b) * 320 * RED_UNITS : 0.0, 0.5);
  }
  // Either side of a red share of 0.8: (255, 100, 100) is 0.797, (255, 90, 90) 0.83.
  EXPECT_FALSE(IsSaturatedRed(PackColour(255, 100, 100, 255)));
  EXPECT_TRUE(IsSaturatedRed(PackColour(255, 90, 90, 255)));
}

// The sizes sit at the edges of a window as this test counts it: 170 wide by 128 high gives one
// window, 171x129 gives 2x2, and 169 wide gives none across.
TEST(WindowLuminance, EveryWindowMeanIsItsSum) {
  const struct {
    int width, height;
  } sizes[] = {{170, 128}, {171, 129}, {200, 150}, {512, 130}, {169, 300}};
  std::mt19937 random(3);
  for (const auto [width, height] : sizes) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    std::vector<uint32_t> values(size_t(width) * height);
    // Values span 0 to LUMINANCE_ONE inclusive, so the sums reach the largest per-pixel value.
    for (uint32_t& v : values) v = random() % (LUMINANCE_ONE + 1);
    WindowMeans windows;
    MeasureWindows(values.data(), width, height, windows);
    const int across = width >= 170 ? width - 169 : 0, down = height >= 128 ? height - 127 : 0;
    ASSERT_EQ(windows.across, across);
    ASSERT_EQ(windows.down, down);
    ASSERT_EQ(windows.means.size(), size_t(across) * size_t(down));
    // Offsets are sampled sparsely: rows that are multiples of 7 step by 1 and the others by 5.
    // Near and far offsets are checked without summing every window.
    for (int y = 0; y < down; y += (y % 7 == 0 ? 1 : 5)) {
      for (int x = 0; x < across; x += (x % 11 == 0 ? 1 : 7)) {
        uint64_t sum = 0;
        for (int j = y; j < y + FLASH_WINDOW_HEIGHT; ++j) {
          for (int i = x; i < x + FLASH_WINDOW_WIDTH; ++i) sum += values[size_t(j) * width + size_t(i)];
        }
        // Means are stored row by row with `across` entries per row, and each is the sum divided
        // by FLASH_WINDOW_PIXELS with integer truncation.
        ASSERT_EQ(windows.means[size_t(y) * across + size_t(x)], sum / FLASH_WINDOW_PIXELS) << x << "," << y;
      }
    }
  }
  // All white: every window is exactly one.
  std::vector<uint32_t> white(300 * 200, LUMINANCE_ONE);
  WindowMeans windows;
  MeasureWindows(white.data(), 300, 200, windows);
  for (uint32_t mean : windows.means) ASSERT_EQ(mean, LUMINANCE_ONE);
  // MeanOf over the whole buffer must also return exactly LUMINANCE_ONE.
  EXPECT_EQ(MeanOf(white.data(), white.size()), LUMINANCE_ONE);
}

}  // namespace
