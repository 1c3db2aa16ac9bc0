// The seventh part in the whole show: the same picture every frame.
#include <gtest/gtest.h>

#include <vector>

#include "tests/show/show_run.h"

namespace {

using showrun::FrameRecord;

TEST_F(ShowRun, Part7DrawsTheSamePictureEveryFrame) {
  std::vector<FrameRecord> frames = Part(7);
  ASSERT_GT(frames.size(), 60u);
  for (const FrameRecord& r : frames) EXPECT_EQ(r.digest, frames[0].digest);
}

}  // namespace
