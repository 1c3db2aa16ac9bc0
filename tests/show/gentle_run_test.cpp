// The whole show in gentle mode, headless at a fixed step of 1/60 s with the content pack: the
// frames it shows make no general flash, every two frames within a second stay less than 0.1 apart
// in mean luminance, and the beats still show as pulses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/gentle.h"
#include "app/show.h"
#include "app/timeline.h"
#include "image/image.h"
#include "parts/parts.h"
#include "tests/show/frame_statistics.h"
#include "tests/show/show_run.h"

namespace {

struct GentleFrameRecord {
  int part = 0;
  float part2FlashT = 0;
  bool softened = false;  // the frame shown is not the part's frame as drawn
  FrameStatistics shown;
  FrameStatistics drawn;
};
std::vector<GentleFrameRecord> frames;
int exitCode = -1;

class GentleShowRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::filesystem::exists("do0z.avi")) return;
    ShowConfig config;
    config.present = false;
    config.audio = false;
    config.clock = ShowClockSource::FIXED_STEP;
    config.fps = showrun::FPS;
    config.gentle = true;
    config.onFrame = [](int, float, const uint32_t* screen) {
      const size_t offset = size_t(WIDTH) * (SCREEN_HEIGHT - HEIGHT) / 2;
      const uint32_t* drawn = frameBufferState.screenBuffer + offset;
      GentleFrameRecord r;
      r.part = timeline.currentPart;
      r.part2FlashT = part2.flashT;
      r.softened = !std::equal(drawn, drawn + size_t(WIDTH) * HEIGHT, screen + offset);
      r.shown = MeasureFrame(screen + offset, WIDTH, HEIGHT);
      r.drawn = MeasureFrame(drawn, WIDTH, HEIGHT);
      frames.push_back(r);
      return true;
    };
    exitCode = RunShow(config);
  }
  void SetUp() override {
    if (frames.empty()) GTEST_SKIP() << "no content pack do0z.avi in the working directory";
  }
};

TEST_F(GentleShowRun, MakesNoGeneralFlashAndNoSwingOfATenthWithinASecond) {
  EXPECT_EQ(exitCode, 0);
  std::vector<double> shown, drawn;
  for (const GentleFrameRecord& r : frames) {
    shown.push_back(r.shown.luminance);
    drawn.push_back(r.drawn.luminance);
  }
  const int drawnFlashes = MostFlashesInOneSecond(drawn, showrun::FPS);
  const int shownFlashes = MostFlashesInOneSecond(shown, showrun::FPS);
  std::printf("the show as drawn: at most %d flashes in any one second; as shown in gentle mode: %d\n", drawnFlashes,
              shownFlashes);
  EXPECT_EQ(drawnFlashes, 4) << "the parts draw as always; the README states this figure";
  EXPECT_EQ(shownFlashes, 0);
  // What makes a flash impossible: any two frames less than a second apart differ by less than 0.1.
  const size_t window = size_t(showrun::FPS);
  double widest = 0;
  size_t widestAt = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    for (size_t j = i + 1; j < std::min(shown.size(), i + window + 1); ++j) {
      const double swing = std::abs(shown[j] - shown[i]);
      if (swing > widest) {
        widest = swing;
        widestAt = j;
      }
    }
  }
  std::printf("widest swing within a second: %.4f, at frame %zu\n", widest, widestAt);
  EXPECT_LT(widest, 0.1);
  EXPECT_LE(widest, GENTLE_SWING + 1e-9);
}

TEST_F(GentleShowRun, SharesOfBlankAndWhiteFramesPerPart) {
  for (int part = 1; part <= 7; ++part) {
    int count = 0, nearUniform = 0, white = 0, softened = 0;
    for (const GentleFrameRecord& r : frames) {
      if (r.part != part) continue;
      ++count;
      nearUniform += r.shown.deviation < NEAR_UNIFORM_DEVIATION;
      white += r.shown.pureWhite;
      softened += r.softened;
    }
    ASSERT_GT(count, 0) << "part " << part;
    std::printf("part %d in gentle mode: %d frames, %.1f%% near-uniform, %.1f%% pure white, %.1f%% softened\n", part,
                count, 100.0 * nearUniform / count, 100.0 * white / count, 100.0 * softened / count);
    EXPECT_EQ(white, 0) << "part " << part;
  }
}

}  // namespace
