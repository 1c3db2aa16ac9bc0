// The second part in the whole show: raised and lowered on its first four cues, white flashes on the beats.
#include <gtest/gtest.h>

#include <vector>

#include "tests/show/show_run.h"

namespace {

using showrun::FrameRecord;

TEST_F(ShowRun, Part2RaisesAndLowersOnItsFirstFourCuesAndFlashesWhite) {
  std::vector<FrameRecord> frames = Part(2);
  // raised after 1, 3 cues; lowered after 2, 4; unchanged from the fifth on.
  for (const FrameRecord& r : frames) {
    int expected = r.part2CueCount == 1 || r.part2CueCount == 3 ? 1 : 0;
    EXPECT_EQ(r.part2Raised, expected) << "after " << r.part2CueCount << " cues";
  }
  EXPECT_EQ(frames.back().part2CueCount, 31);  // thirty beats of track 1 and one of track 2
  int white = 0;
  for (const FrameRecord& r : frames) {
    EXPECT_EQ(r.allWhite, r.part2FlashT < 0.15f) << "at " << r.showClock << " flashT " << r.part2FlashT;
    white += r.allWhite;
  }
  EXPECT_GT(white, 30 * 8);  // every beat gives about nine white frames at 60 frames per second
}

}  // namespace
