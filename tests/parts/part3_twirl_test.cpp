// The third part in the whole show: the smear restarted on every beat of track 3.
#include <gtest/gtest.h>

#include <vector>

#include "tests/show/show_run.h"

namespace {

using showrun::FrameRecord;
using showrun::STEP;
using showrun::trace;

TEST_F(ShowRun, Part3RestartsItsSmearOnEveryTrack3Beat) {
  std::vector<FrameRecord> frames = Part(3);
  EXPECT_FLOAT_EQ(frames[0].part3SmearT, STEP);  // the smear plays as the part begins
  EXPECT_EQ(Restarts(frames, &FrameRecord::part3SmearT), 10);
  EXPECT_EQ(trace.cueCalls[2][2], 10);
  EXPECT_EQ(trace.cueCalls[2][1], 1);  // track 2's 44.8 s reaches part 3, which ignores it
}

}  // namespace
