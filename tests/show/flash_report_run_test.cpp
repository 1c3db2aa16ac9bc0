// The whole show through the flash report's analysis, every window and the whole picture, headless
// at a fixed step with the content pack: in gentle mode no flash, no red flash and no window moving
// by 0.08 within a second; as designed, the counts the README states. The suite runs it at
// 10 frames a second (QV_FLASH_REPORT_FPS=N runs it at N, for the checks at 30, 60 and 144).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/show.h"
#include "image/flash_analysis.h"
#include "image/image.h"

namespace {

double RunFps() {
  const char* fps = std::getenv("QV_FLASH_REPORT_FPS");
  return fps != nullptr && std::atof(fps) >= 1 ? std::atof(fps) : 10.0;
}

struct ShowAnalysis {
  FlashAnalysis analysis;
  FlashTotals totals;
  int exitCode = -1;
};

void Analyse(bool gentle, ShowAnalysis& out) {
  ShowConfig config;
  config.present = false;
  config.audio = false;
  config.clock = ShowClockSource::FIXED_STEP;
  config.fps = RunFps();
  config.gentle = gentle;
  FlashAnalysisBegin(out.analysis, WIDTH, SCREEN_HEIGHT, (SCREEN_HEIGHT - HEIGHT) / 2, HEIGHT, config.fps);
  config.onFrame = [&](int, float, const uint32_t* screen) {
    FlashAnalysisAddScreen(out.analysis, screen);
    return true;
  };
  out.exitCode = RunShow(config);
  FlashAnalysisFinish(out.analysis);
  out.totals = FlashAnalysisTotals(out.analysis);
}

void Print(const char* what, const ShowAnalysis& run) {
  const FlashTotals& t = run.totals;
  std::printf("%s at %g fps, %u frames: whole picture %d general, %d red flashes, swing %.4f; windows %d general "
              "(second %d), %d red (second %d), swing %.4f (second %d)\n",
              what, RunFps(), run.analysis.frames, t.frameGeneralFlashes, t.frameRedFlashes, t.frameSwing,
              t.generalFlashes, t.generalSecond, t.redFlashes, t.redSecond, t.swing, t.swingSecond);
}

class FlashReportRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists("do0z.avi")) GTEST_SKIP() << "no content pack do0z.avi in the working directory";
  }
};

TEST_F(FlashReportRun, GentleModeMakesNoFlashAnywhere) {
  ShowAnalysis run;
  Analyse(true, run);
  Print("gentle mode", run);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_GE(run.analysis.frames, uint32_t(119 * RunFps()));
  EXPECT_EQ(run.totals.generalFlashes, 0);
  EXPECT_EQ(run.totals.redFlashes, 0);
  EXPECT_EQ(run.totals.frameGeneralFlashes, 0);
  EXPECT_EQ(run.totals.frameRedFlashes, 0);
  EXPECT_LT(run.totals.swing, SWING_LIMIT);
  EXPECT_LT(run.totals.frameSwing, SWING_LIMIT);
}

TEST_F(FlashReportRun, TheShowAsDesignedFlashesAsTheReadmeSays) {
  ShowAnalysis run;
  Analyse(false, run);
  Print("as designed", run);
  EXPECT_EQ(run.exitCode, 0);
  if (std::getenv("QV_FLASH_REPORT_FPS") != nullptr) return;  // the README's counts are at 10 fps
  // Sampled ten times a second the show's flashes are fewer than at 60; the README states both.
  EXPECT_EQ(run.totals.frameGeneralFlashes, 3);
  EXPECT_EQ(run.totals.frameRedFlashes, 2);
  EXPECT_EQ(run.totals.generalFlashes, 3);
  EXPECT_EQ(run.totals.redFlashes, 3);
  EXPECT_GT(run.totals.swing, 0.9);
}

}  // namespace
