// The fourth part in the whole show: a flash starting on the frame of each beat.
#include <gtest/gtest.h>

#include <vector>

#include "tests/show/show_run.h"

namespace {

using showrun::FrameRecord;
using showrun::STEP;
using showrun::trace;

TEST_F(ShowRun, Part4FlashStartsOnTheFrameOfEachBeat) {
  std::vector<FrameRecord> frames = Part(4);
  EXPECT_FLOAT_EQ(frames[0].part4FlashT, 10.0f + STEP);  // no flash before the first beat
  EXPECT_EQ(Restarts(frames, &FrameRecord::part4FlashT), 16);
  EXPECT_EQ(trace.cueCalls[3][1], 1);  // 56.3 s on track 2 arrives on the switching frame
}

}  // namespace
