// The fifth part in the whole show: the camera jumping ahead on the cues of any track.
#include <gtest/gtest.h>

#include <vector>

#include "app/part_dispatch.h"
#include "tests/show/show_run.h"

namespace {

using showrun::FrameRecord;
using showrun::trace;

TEST_F(ShowRun, Part5CameraJumpsOnCuesOfAnyTrack) {
  int cues = 0;
  for (int track = 0; track < CUE_TRACK_COUNT; ++track) cues += trace.cueCalls[4][track];
  EXPECT_EQ(cues, 71);
  EXPECT_EQ(trace.cueCalls[4][3], 25);
  EXPECT_EQ(trace.cueCalls[4][0], 32);
  // Every frame of part 5 whose cues brought at least one new cue jumps the camera 50 scene frames
  // ahead, once however many tracks fired; the cue of the switching frame never reaches a frame.
  std::vector<FrameRecord> frames = Part(5);
  int jumps = 0, previous = 0;
  for (const FrameRecord& r : frames) {
    jumps += r.part5Cues > previous;
    previous = r.part5Cues;
  }
  EXPECT_GT(jumps, 60);
  EXPECT_LT(jumps, 71);
  float gained = frames.back().part5CameraTime;
  EXPECT_NEAR(gained, trace.part5FramesTime + jumps * 50.0f, 0.5f);
}

}  // namespace
