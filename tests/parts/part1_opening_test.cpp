// The first part in the whole show: the inversion fade on every bar, the push growing on the beats, and
// the two logos in turn.
#include <gtest/gtest.h>

#include <vector>

#include "tests/show/show_run.h"

namespace {

using showrun::FrameRecord;
using showrun::STEP;
using showrun::trace;

TEST_F(ShowRun, Part1OpensInvertedAndSwitchesTheFadeOffPastOneSecond) {
  std::vector<FrameRecord> frames = Part(1);
  EXPECT_EQ(frames[0].part1InvertOn, 1);
  EXPECT_FLOAT_EQ(frames[0].part1InvertT, STEP);
  // The fade runs until the first frame whose timer is past 1 s, and stops there.
  size_t off = 0;
  while (off < frames.size() && frames[off].part1InvertOn) ++off;
  ASSERT_LT(off, frames.size());
  EXPECT_GT(frames[off].part1InvertT, 1.0f);
  EXPECT_LE(frames[off].part1InvertT - STEP, 1.0f);
  // Every bar of track 2 (1.7 s, 3.1 s, ...) restarts it: the frame of the cue shows invertT = one step.
  int restarts = 0;
  for (size_t i = 1; i < frames.size(); ++i) {
    if (frames[i].part1InvertOn && !frames[i - 1].part1InvertOn) {
      ++restarts;
      EXPECT_FLOAT_EQ(frames[i].part1InvertT, STEP) << "at " << frames[i].showClock;
    }
  }
  EXPECT_EQ(restarts, 16);
}

TEST_F(ShowRun, Part1PushGrowsByTenPerBeatTo101AndTheLogosShowInTurn) {
  std::vector<FrameRecord> frames = Part(1);
  EXPECT_FLOAT_EQ(frames.front().part1Push, 1.0f);
  EXPECT_FLOAT_EQ(frames.back().part1Push, 101.0f);
  for (const FrameRecord& r : frames) {
    if (r.showClock < 12.4f) {
      EXPECT_FLOAT_EQ(r.part1Push, 1.0f);
    }
  }
  ASSERT_GE(trace.logoX[0], 0) << "logo 1 is nowhere opaque where logo 2 is transparent";
  ASSERT_GE(trace.logoX[1], 0) << "logo 2 is nowhere opaque where logo 1 is transparent";
  EXPECT_TRUE(trace.logo1Shown);
  EXPECT_TRUE(trace.logo2Shown);
}

}  // namespace
