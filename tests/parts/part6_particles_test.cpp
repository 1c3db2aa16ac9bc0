// The sixth part in the whole show: the sprites standing still until the first cue, and never below -10.
#include <gtest/gtest.h>

#include <vector>

#include "tests/show/show_run.h"

namespace {

using showrun::FrameRecord;
using showrun::STEP;
using showrun::trace;

TEST_F(ShowRun, Part6SpritesStandStillUntilTheFirstCueAndNeverStayBelowMinusTen) {
  for (const FrameRecord& r : trace.frames) {
    if (r.showClock < 91.2f - STEP) {
      EXPECT_TRUE(r.spritesAtSetUp) << "at " << r.showClock;
    }
    EXPECT_GE(r.lowestSpriteY, -10.0f) << "at " << r.showClock;
  }
  std::vector<FrameRecord> frames = Part(6);
  EXPECT_FALSE(frames.back().spritesAtSetUp);
  EXPECT_EQ(trace.cueCalls[5][0], 38);
  EXPECT_EQ(trace.cueCalls[5][3], 8);
}

}  // namespace
