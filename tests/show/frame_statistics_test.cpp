// The frame measures on small frames and luminance runs whose answer is known.
#include "tests/show/frame_statistics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// In "almost white", the red bytes 255, 254, 255, 255 have mean 254.75 and variance 0.1875. A
// third of that is 0.0625, whose square root gives the expected 0.25.
TEST(FrameStatistics, SpreadLuminanceAndWhiteOfSmallFrames) {
  const struct {
    const char* what;
    std::vector<uint32_t> pixels;
    double deviation, luminance;
    bool white;
  } cases[] = {
      {"flat grey", {0xFF808080u, 0xFF808080u, 0xFF808080u, 0xFF808080u}, 0.0, 0.2158605, false},
      {"half black, half white", {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu}, 127.5, 0.5, false},
      {"white, alpha ignored", {0x00FFFFFFu, 0xFFFFFFFFu, 0x12FFFFFFu, 0xFFFFFFFFu}, 0.0, 1.0, true},
      {"almost white", {0xFFFFFFFFu, 0xFFFEFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, 0.25, 0.99953, false},
      {"pure red and blue", {0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu}, 104.103, 0.1424, false},
  };
  for (const auto& c : cases) {
    // Every case is a 2 x 2 frame. For half black and half white, each channel is 0 or 255, so the
    // deviation is 127.5 and the luminance is (0 + 1) / 2.
    const FrameStatistics s = MeasureFrame(c.pixels.data(), 2, 2);
    EXPECT_NEAR(s.deviation, c.deviation, 0.01) << c.what;
    EXPECT_NEAR(s.luminance, c.luminance, 1e-4) << c.what;
    EXPECT_EQ(s.pureWhite, c.white) << c.what;
  }
}

// A luminance run at 60 frames a second: `period` frames at `low`, `period` at `high`, repeated.
std::vector<double> Square(double low, double high, int period, int frames) {
  std::vector<double> run;
  // (i / period) % 2 switches every period frames and starts at low. With period 6 that gives ten
  // changes, or five flashes, in each 60 frames.
  for (int i = 0; i < frames; ++i) run.push_back((i / period) % 2 ? high : low);
  return run;
}

TEST(FrameStatistics, CountsGeneralFlashesInTheBusiestSecond) {
  std::vector<double> fadeOnce(120, 0.2);
  // Steps of 0.02 over 30 frames rise by 0.58, and then one frame falls back to 0.2. That is one
  // change each way, so one flash.
  for (int i = 0; i < 30; ++i) fadeOnce[size_t(30 + i)] = 0.2 + 0.02 * i;  // up to 0.78, then down at once
  const struct {
    const char* what;
    std::vector<double> run;
    int flashes;
  } cases[] = {
      {"steady", std::vector<double>(240, 0.4), 0},
      {"black and white, 5 changes of each kind a second", Square(0.0, 1.0, 6, 240), 5},
      {"black and white, one change of each kind a second", Square(0.0, 1.0, 30, 240), 1},
      {"changes of 0.05 are not flashes", Square(0.3, 0.35, 3, 240), 0},
      {"a bright picture pulsing to white is no flash", Square(0.82, 1.0, 5, 240), 0},
      {"from below 0.8 to white is", Square(0.78, 1.0, 5, 240), 6},
      {"a slow rise and a sudden fall", fadeOnce, 1},
      {"nothing", {}, 0},
  };
  // At 60 fps the counting window is 60 frames.
  for (const auto& c : cases) EXPECT_EQ(MostFlashesInOneSecond(c.run, 60.0), c.flashes) << c.what;
}

}  // namespace
