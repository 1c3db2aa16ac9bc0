// Plays the whole show headless at a fixed step of 1/60 s with the content pack: it runs to its end
// through all seven parts. Each part's own checks on the same run are in tests/parts/.
#include <gtest/gtest.h>

#include "tests/show/show_run.h"

namespace {

using showrun::STEP;
using showrun::trace;

TEST_F(ShowRun, PlaysToTheEndThroughAllSevenParts) {
  EXPECT_EQ(trace.exitCode, 0);
  ASSERT_FALSE(trace.frames.empty());
  EXPECT_LE(trace.frames.back().showClock, 120.0f);
  EXPECT_GT(trace.frames.back().showClock, 120.0f - 2 * STEP);
  for (int part = 1; part <= 7; ++part) EXPECT_FALSE(Part(part).empty()) << "part " << part;
}

}  // namespace
