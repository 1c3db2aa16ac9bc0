// The progress line: bar, counts, show time, rate and time left.
#include "capture/progress.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(Progress, LineShowsDoneShareRateAndTimeLeft) {
  struct Case {
    int done, total;
    float clock;
    double elapsed;
    int width;
    const char* expected;
  } cases[] = {
      // Half done in 5 s: 100 fps, 5 s to go.
      {500, 1000, 8.3f, 5.0, 10, "[#####-----]  500/1000 frames    8.3 s of show    100 fps   0:05 left"},
      // Time left is rounded up: 1 frame at 1000 fps is still "0:01", not done.
      {999, 1000, 16.6f, 0.999, 4, "[###-]  999/1000 frames   16.6 s of show   1000 fps   0:01 left"},
      // Minutes and seconds: 7000 frames to go at 50 fps = 140 s.
      {200, 7200, 3.3f, 4.0, 4, "[----]  200/7200 frames    3.3 s of show     50 fps   2:20 left"},
      {1000, 1000, 120.0f, 2.0, 4, "[####] 1000/1000 frames  120.0 s of show    500 fps   0:00 left"},
      // Nothing measured yet: no rate, no guess.
      {0, 1000, 0.0f, 0.0, 4, "[----]    0/1000 frames    0.0 s of show"},
      // More frames than announced (a show that ran longer) never overflows the bar.
      {12, 10, 1.0f, 1.0, 4, "[####] 10/10 frames    1.0 s of show     10 fps   0:00 left"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatProgress(c.done, c.total, c.clock, c.elapsed, c.width), c.expected);
  }
}

TEST(Progress, LogsGetOneLinePerTenthAndTheFinalState) {
  struct Case {
    int total, stopAt, lines;
  } cases[] = {
      {100, 100, 11},  // tenths 0 (frames 1-9) to 10 (frame 100), which is the final state
      {100, 55, 7},    // tenths 0 to 5, then the frame where it stopped
      {7, 7, 7},       // fewer frames than tenths: one line per frame, the last the final state
  };
  for (const Case& c : cases) {
    FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    ProgressBar bar;
    bar.Start(c.total, log);
    ASSERT_FALSE(bar.terminal);
    for (int frame = 1; frame <= c.stopAt; ++frame) bar.Update(frame, frame / 60.0f);
    bar.Finish(c.stopAt, c.stopAt / 60.0f);
    std::rewind(log);
    int lines = 0;
    for (int ch; (ch = std::fgetc(log)) != EOF;) lines += ch == '\n';
    std::fclose(log);
    EXPECT_EQ(lines, c.lines) << c.total << " " << c.stopAt;
  }
}
