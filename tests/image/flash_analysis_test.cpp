// The flash analysis on synthetic sequences that break each rule by a little and keep it by a
// little: general flashes (size of the change, darker side, how many in a second), red flashes,
// the swing of a window within a second, in the whole picture and in one window of a larger screen.
#include "image/flash_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "image/image.h"
#include "image/luminance.h"
#include "tests/show/frame_statistics.h"

namespace {

// The grey byte whose linear light is nearest to `linear`, and the first above / last below it.
int GreyAbove(double linear) {
  int v = 0;
  while (v < 255 && LinearLight(v) < linear) ++v;
  return v;
}
int GreyBelow(double linear) { return GreyAbove(linear) - 1; }
uint32_t Grey(int v) { return PackColour(v, v, v, 255); }

// A screen of width x height, all `background`, with a patch of `patch` at (x, y).
struct Patch {
  int x, y, width, height;
};
std::vector<uint32_t> Screen(int width, int height, uint32_t background, Patch at, uint32_t patch) {
  std::vector<uint32_t> pixels(size_t(width) * height, background);
  for (int j = at.y; j < at.y + at.height; ++j) {
    for (int i = at.x; i < at.x + at.width; ++i) pixels[size_t(j) * width + size_t(i)] = patch;
  }
  return pixels;
}

// Analyses frames of a width x height screen (all of it the picture) made by make(frame index).
FlashAnalysis Analyse(int width, int height, double fps, int frames,
                      const std::function<std::vector<uint32_t>(int)>& make) {
  FlashAnalysis analysis;
  FlashAnalysisBegin(analysis, width, height, 0, height, fps);
  for (int i = 0; i < frames; ++i) FlashAnalysisAddScreen(analysis, make(i).data());
  FlashAnalysisFinish(analysis);
  return analysis;
}

TEST(FlashAnalysis, GeneralFlashesOfTheWholePictureBreakAndKeepByALittle) {
  const int up = GreyAbove(0.1 + 0.002), under = GreyBelow(0.1 - 0.002);
  const int darkEdge = GreyBelow(0.8 - 0.002), lightEdge = GreyAbove(0.8 + 0.002), top = 255;
  const struct {
    const char* what;
    int low, high;
    int period;  // frames per half period of a square wave
    int flashes;
  } cases[] = {
      {"0 to just over 0.1, four times a second", 0, up, 8, 4},
      {"0 to just under 0.1", 0, under, 8, 0},
      {"darker side just below 0.8", darkEdge, top, 8, 4},
      {"darker side just above 0.8", lightEdge, top, 8, 0},
      {"three flashes in a second", 0, up, 10, 3},
      {"one flash a second", 0, up, 30, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const FlashAnalysis a = Analyse(60, 40, 60, 240, [&](int i) {
      return std::vector<uint32_t>(60 * 40, Grey((i / c.period) % 2 ? c.high : c.low));
    });
    const FlashTotals t = FlashAnalysisTotals(a);
    EXPECT_EQ(t.frameGeneralFlashes, c.flashes);
    EXPECT_EQ(t.frameRedFlashes, 0);
    EXPECT_EQ(t.generalFlashes, 0) << "a picture smaller than a window has no windows";
  }
}

TEST(FlashAnalysis, FollowsTheSameCountAsTheWholeFrameMeasure) {
  // Random walks of the mean luminance with jumps, at several frame rates: the frame-by-frame count
  // is the count of the whole series (144 frames a second of random jumps make more than a series
  // keeps).
  std::mt19937 random(5);
  for (int run = 0; run < 30; ++run) {
    const double fps = run % 3 == 0 ? 30 : run % 3 == 1 ? 60 : 144;
    std::vector<int> greys;
    int v = 60;
    for (int i = 0; i < 300; ++i) {
      v = std::clamp(v + int(random() % 81) - 40, 0, 255);
      greys.push_back(v);
    }
    const FlashAnalysis a = Analyse(8, 8, fps, int(greys.size()), [&](int i) {
      return std::vector<uint32_t>(64, Grey(greys[size_t(i)]));
    });
    std::vector<double> luminance;
    for (int g : greys) luminance.push_back(LinearLight(g));
    // A second of more changes than a series keeps counts as that many.
    EXPECT_EQ(FlashAnalysisTotals(a).frameGeneralFlashes,
              std::min(MostFlashesInOneSecond(luminance, fps), FLASH_CHANGES_KEPT / 2))
        << "run " << run;
  }
}

TEST(FlashAnalysis, AWindowFlashesWhereTheWholePictureDoesNot) {
  // A window-sized patch on a 400 x 300 screen: the whole picture changes by less than a fifth of
  // the patch, the window over the patch by all of it.
  const Patch patch{150, 90, FLASH_WINDOW_WIDTH, FLASH_WINDOW_HEIGHT};
  const struct {
    int grey;
    int flashes;
  } cases[] = {{GreyAbove(0.1 + 0.002), 3}, {GreyBelow(0.1 - 0.002), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grey);
    const FlashAnalysis a = Analyse(400, 300, 30, 60, [&](int i) {
      return Screen(400, 300, Grey(0), patch, Grey((i / 5) % 2 ? c.grey : 0));
    });
    const FlashTotals t = FlashAnalysisTotals(a);
    EXPECT_EQ(t.generalFlashes, c.flashes);
    EXPECT_EQ(t.frameGeneralFlashes, 0);
    if (c.flashes > 0) {
      // Windows a pixel or two off the patch still hold nearly all of it.
      const FlashPlace at = a.seconds[size_t(t.generalSecond)].generalAt;
      EXPECT_LE(std::abs(at.x - 150), 4);
      EXPECT_LE(std::abs(at.y - 90), 4);
    }
  }
}

TEST(FlashAnalysis, RedFlashesBreakAndKeepByALittle) {
  // A saturated red patch whose amount on the (R - G - B) x 320 scale swings from 0 to just over
  // and just under 20, on a grey screen (whose luminance barely moves).
  int over = 0, under = 0;
  for (int r = 0; r < 256; ++r) {
    const double amount = LinearLight(r) * 320;
    if (amount < 20 - 0.3) under = r;
    if (amount > 20 + 0.3 && over == 0) over = r;
  }
  const Patch patch{20, 10, FLASH_WINDOW_WIDTH, FLASH_WINDOW_HEIGHT};
  for (const auto& [red, flashes] : {std::pair{over, 2}, std::pair{under, 0}}) {
    SCOPED_TRACE(red);
    const FlashAnalysis a = Analyse(200, 150, 60, 120, [&](int i) {
      return Screen(200, 150, Grey(0), patch, (i / 15) % 2 ? PackColour(red, 0, 0, 255) : Grey(0));
    });
    const FlashTotals t = FlashAnalysisTotals(a);
    EXPECT_EQ(t.redFlashes, flashes);
    EXPECT_EQ(t.generalFlashes, 0);
  }
}

TEST(FlashAnalysis, SwingWithinASecondIsExact) {
  // One window (the screen is window-sized) ramping by `rise` over `frames` frames and back.
  const struct {
    const char* what;
    double rise;
    int rampFrames;
    bool passes;
  } cases[] = {
      {"0.082 within a second", 0.082, 60, true},
      {"0.078 within a second", 0.078, 60, false},
      {"0.15 over two seconds and a bit", 0.15, 130, false},
      {"0.15 over a second and a half", 0.15, 90, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double base = 0.2;
    const FlashAnalysis a = Analyse(FLASH_WINDOW_WIDTH, FLASH_WINDOW_HEIGHT, 60, 400, [&](int i) {
      const double t = std::min(1.0, double(std::max(0, i - 50)) / c.rampFrames);
      // Half the pixels at one grey, half at the next, so that the mean moves in small steps.
      const double target = base + c.rise * t;
      const int low = GreyBelow(target + 1e-9);
      const double share = (target - LinearLight(low)) / (LinearLight(low + 1) - LinearLight(low));
      std::vector<uint32_t> pixels(FLASH_WINDOW_PIXELS, Grey(low));
      std::fill_n(pixels.begin(), size_t(share * FLASH_WINDOW_PIXELS), Grey(low + 1));
      return pixels;
    });
    const FlashTotals t = FlashAnalysisTotals(a);
    EXPECT_EQ(t.swing >= SWING_LIMIT, c.passes) << t.swing;
    EXPECT_NEAR(t.swing, t.frameSwing, 1e-4);
  }
}

TEST(FlashAnalysis, SwingMatchesEveryPairOfFrames) {
  // Random means against the widest difference of two frames at most a second apart.
  std::mt19937 random(9);
  for (const double fps : {10.0, 30.0, 60.0}) {
    std::vector<int> greys;
    for (int i = 0; i < 200; ++i) greys.push_back(int(random() % 256));
    const FlashAnalysis a = Analyse(8, 8, fps, int(greys.size()), [&](int i) {
      return std::vector<uint32_t>(64, Grey(greys[size_t(i)]));
    });
    double widest = 0;
    for (size_t i = 0; i < greys.size(); ++i) {
      for (size_t j = i; j < greys.size() && j <= i + size_t(fps); ++j) {
        widest = std::max(widest, std::abs(LinearLight(greys[j]) - LinearLight(greys[i])));
      }
    }
    EXPECT_NEAR(FlashAnalysisTotals(a).frameSwing, widest, 1e-4) << fps;
  }
}

}  // namespace
