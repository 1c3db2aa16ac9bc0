// Tests of the start-up timing: which notes count, how a repeated stage grows, and the report.
#include "app/startup_timing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class StartupTimingTest : public ::testing::Test {
 protected:
  // Resetting after each test keeps the shared startupTiming table from carrying stages or the
  // first-frame mark into the next test.
  void TearDown() override { StartupTimingReset(); }
};

TEST_F(StartupTimingTest, OnlyNotesBetweenMainAndTheFirstFrameCount) {
  // Before StartupTimingBegin, both a stage note and the first-frame note are dropped: the count
  // stays 0 and the report is empty.
  StartupTimingReset();
  NoteStartupStage("before main");
  NoteFirstFrameDrawn();
  EXPECT_EQ(startupTiming.count, 0);
  EXPECT_EQ(StartupReport(), "");

  StartupTimingBegin();
  EXPECT_GE(startupTiming.cpuBeforeMain, 0.0);
  NoteStartupStage("archive opened");
  NoteStartupStage(PartSetUpStage(1));
  EXPECT_EQ(StartupReport(), "") << "no report before the first frame";
  NoteFirstFrameDrawn();
  // The first NoteFirstFrameDrawn ends the table with a third stage; the stage note and the second
  // first-frame note after it add nothing, so the count is 3.
  NoteStartupStage("after the first frame");
  NoteFirstFrameDrawn();
  ASSERT_EQ(startupTiming.count, 3);
  EXPECT_STREQ(startupTiming.stages[0].name, "archive opened");
  EXPECT_STREQ(startupTiming.stages[1].name, "part 1 set up");
  EXPECT_STREQ(startupTiming.stages[2].name, "first frame drawn");
  double sum = 0.0;
  for (int i = 0; i < startupTiming.count; ++i) {
    EXPECT_GE(startupTiming.stages[i].seconds, 0.0);
    sum += startupTiming.stages[i].seconds;
  }
  // The stages follow one another without a gap: together they are the whole.
  EXPECT_NEAR(sum, startupTiming.lastAt - startupTiming.beganAt, 1e-9);
  const std::string report = StartupReport();
  for (const char* line : {"archive opened", "part 1 set up", "first frame drawn", "in all", "screen buffer"}) {
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  }
}

TEST_F(StartupTimingTest, AStageNotedAgainStraightAfterItselfGrowsAndCountsSteps) {
  StartupTimingBegin();
  NoteStartupStage("music read and started");
  // Five notes of one name in a row make a single stage with steps 5, which the report shows as
  // "(5 steps)".
  for (int i = 0; i < 5; ++i) NoteStartupStage("catch-up without pictures");
  NoteStartupStage("music read and started");  // not straight after itself: a stage of its own
  ASSERT_EQ(startupTiming.count, 3);
  EXPECT_EQ(startupTiming.stages[0].steps, 1);
  EXPECT_EQ(startupTiming.stages[1].steps, 5);
  EXPECT_EQ(startupTiming.stages[2].steps, 1);
  NoteFirstFrameDrawn();
  EXPECT_NE(StartupReport().find("(5 steps)"), std::string::npos) << StartupReport();
}

TEST_F(StartupTimingTest, StagesBeyondTheLimitAreDroppedNotWrittenPastTheTable) {
  StartupTimingBegin();
  const char* names[] = {"a", "b"};
  // Alternating names make each note a new stage, so 3 × STARTUP_STAGE_LIMIT notes would overfill
  // the table; the count stops at the limit.
  for (int i = 0; i < 3 * STARTUP_STAGE_LIMIT; ++i) NoteStartupStage(names[i % 2]);
  EXPECT_EQ(startupTiming.count, STARTUP_STAGE_LIMIT);
  // Parts up to 7 get their own numbered name; part 8 falls back to the plain "part set up".
  EXPECT_STREQ(PartSetUpStage(7), "part 7 set up");
  EXPECT_STREQ(PartSetUpStage(8), "part set up");
}

}  // namespace
