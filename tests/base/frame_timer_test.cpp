// The frame timer: never a zero step, fine resolution late in the show, and the fixed step.
#include "base/frame_timer.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(FrameTimer, StartsAtZeroAndTheFirstStepIsTiny) {
  FrameTimerReset();
  frameTimer.Start();
  EXPECT_EQ(frameTimer.timeStep, 0.0f);
  EXPECT_DOUBLE_EQ(frameTimer.secondsPerCount, 1.0 / double(CounterFrequency()));
  EXPECT_LT(frameTimer.lastTime, 0.01f);
  frameTimer.Tick();
  EXPECT_GT(frameTimer.timeStep, 0.0f);
  EXPECT_LT(frameTimer.timeStep, 0.05f);
  FrameTimerReset();
}

TEST(FrameTimer, StepsAreNeverZeroAndAddUpToTheElapsedTime) {
  FrameTimerReset();
  frameTimer.Start();
  float first = frameTimer.lastTime;
  double sum = 0.0;
  for (int i = 0; i < 2000; ++i) {
    float before = frameTimer.lastTime;
    frameTimer.Tick();
    ASSERT_GT(frameTimer.timeStep, 0.0f) << "tick " << i;
    ASSERT_GT(frameTimer.lastTime, before);
    sum += frameTimer.timeStep;
  }
  EXPECT_NEAR(sum, double(frameTimer.lastTime - first), 1e-4);
  FrameTimerReset();
}

TEST(FrameTimer, ResolvesSubMillisecondStepsAfterAHundredSeconds) {
  FrameTimerReset();
  frameTimer.Start();
  // Pretend the timer was started 100 s ago.
  frameTimer.startCount -= 100 * CounterFrequency();
  frameTimer.lastTime = frameTimer.Elapsed();
  ASSERT_GE(frameTimer.lastTime, 100.0f);
  // Every step is seen, and back-to-back ticks give steps finer than a millisecond (the smallest
  // of them: a busy machine may hold up any single one).
  float smallest = 1.0f;
  for (int i = 0; i < 20; ++i) {
    frameTimer.Tick();
    ASSERT_GT(frameTimer.timeStep, 0.0f);
    smallest = std::min(smallest, frameTimer.timeStep);
  }
  EXPECT_LT(smallest, 0.001f);
  FrameTimerReset();
}

TEST(FrameTimer, FixedStepIsTheSameEveryFrame) {
  for (double fps : {60.0, 30.0, 25.0, 0.5}) {
    FrameTimerReset();
    frameTimer.Start();
    float expected = float(1.0 / fps);
    float start = frameTimer.lastTime;
    for (int i = 0; i < 5; ++i) {
      frameTimer.TickFixed(fps);
      EXPECT_EQ(frameTimer.timeStep, expected) << fps;
    }
    EXPECT_NEAR(frameTimer.lastTime - start, 5.0f * expected, 1e-5f * (1.0f + expected));
  }
  FrameTimerReset();
}
