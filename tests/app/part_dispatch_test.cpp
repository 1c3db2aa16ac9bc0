// The table from part numbers to the parts' set-up, frame and cue calls.
#include "app/part_dispatch.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/app/recording_parts.h"

TEST(PartDispatch, NumbersOutsideTheTableDoNothing) {
  RecordingParts parts;
  PartSetup(0);
  PartSetup(8);
  PartFrame(0);
  PartFrame(-1);
  PartCue(0, 1);
  PartCue(5, 1);
  PartCue(1, 0);
  PartCue(1, 8);
  EXPECT_TRUE(partCalls.empty());
  PartCue(4, 7);
  PartFrame(7);
  PartSetup(1);
  EXPECT_EQ(partCalls, (std::vector<PartCall>{{'C', 7, 4, 0.0f}, {'F', 7, 0, 0.0f}, {'S', 1, 0, 0.0f}}));
}
