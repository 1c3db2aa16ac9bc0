// The show loop run headless on the fixed-step clock: start-up order, the end test, stopping early,
// shutdown, and the exit code without a display.
#include "shell/show.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "image/image.h"
#include "shell/fatal.h"
#include "shell/frame_timer.h"
#include "tests/shell/recording_parts.h"

namespace {

struct ShownFrame {
  int index;
  float clock;
};

ShowConfig Headless(double fps, std::vector<ShownFrame>* shown) {
  ShowConfig config;
  config.present = false;
  config.audio = false;
  config.clock = ShowClockSource::FIXED_STEP;
  config.fps = fps;
  config.onFrame = [shown](int frame, float clock, const uint32_t* screen) {
    EXPECT_EQ(screen, frameBufferState.screenBuffer);
    shown->push_back({frame, clock});
    return true;
  };
  return config;
}

int CountFrames(const std::vector<PartCall>& calls) {
  int frames = 0;
  for (const PartCall& call : calls) frames += call.kind == 'F';
  return frames;
}

}  // namespace

TEST(Show, SetsUpEveryPartInOrderBeforeTheFirstFrame) {
  RecordingParts parts;
  std::vector<ShownFrame> shown;
  ShowConfig config = Headless(30.0, &shown);
  config.onFrame = [&](int frame, float, const uint32_t*) { return frame < 2; };
  ASSERT_EQ(RunShow(config), EXIT_NORMAL);
  ASSERT_GE(partCalls.size(), 8u);
  for (int part = 1; part <= PART_COUNT; ++part) {
    EXPECT_EQ(partCalls[part - 1], (PartCall{'S', part, 0, 0.0f}));
  }
  // The first frame: the schedule has already switched to part 1 when it draws.
  EXPECT_EQ(partCalls[PART_COUNT].kind, 'F');
  EXPECT_EQ(partCalls[PART_COUNT].part, 1);
  EXPECT_EQ(partCalls[PART_COUNT].showClock, float(1.0 / 30.0));
}

TEST(Show, ClockExactlyAtTheEndIsShownAndTheNextFrameIsNot) {
  // Steps that are exact in float land on 120.0 itself.
  for (double fps : {0.5, 1.0, 4.0}) {
    RecordingParts parts;
    std::vector<ShownFrame> shown;
    ASSERT_EQ(RunShow(Headless(fps, &shown)), EXIT_NORMAL);
    const int expectedShown = int(120.0 * fps);
    ASSERT_EQ(int(shown.size()), expectedShown) << fps;
    EXPECT_EQ(shown.back().clock, 120.0f);
    EXPECT_EQ(shown.back().index, expectedShown - 1);
    // The frame past the end was drawn but never shown.
    EXPECT_EQ(CountFrames(partCalls), expectedShown + 1) << fps;
    EXPECT_EQ(partCalls.back().kind, 'F');
    EXPECT_EQ(partCalls.back().part, 7);
    EXPECT_GT(partCalls.back().showClock, 120.0f);
  }
}

TEST(Show, FixedStepRunsAreRepeatable) {
  std::vector<ShownFrame> first, second;
  std::vector<PartCall> firstCalls;
  {
    RecordingParts parts;
    RunShow(Headless(60.0, &first));
    firstCalls = partCalls;
  }
  {
    RecordingParts parts;
    RunShow(Headless(60.0, &second));
    EXPECT_EQ(partCalls, firstCalls);
  }
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i].clock, second[i].clock) << i;
  EXPECT_LE(first.back().clock, SHOW_LENGTH);
  EXPECT_GT(first.back().clock + float(1.0 / 60.0), SHOW_LENGTH);
  // Every frame of the run advanced by exactly one step.
  EXPECT_EQ(frameTimer.timeStep, float(1.0 / 60.0));
}

TEST(Show, StopBeforeTheFirstFrameStillShutsDown) {
  RecordingParts parts;
  std::vector<ShownFrame> shown;
  ShowConfig config = Headless(60.0, &shown);
  int asked = 0;
  config.stopRequested = [&] { return ++asked >= 1; };
  ASSERT_EQ(RunShow(config), EXIT_NORMAL);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(CountFrames(partCalls), 0);
  EXPECT_EQ(int(partCalls.size()), PART_COUNT);  // set-ups only
  EXPECT_EQ(FrameBuffer.pixels, nullptr);        // released
  EXPECT_EQ(frameBufferState.screenBuffer, nullptr);
}

TEST(Show, StopIsAskedBeforeEveryFrame) {
  RecordingParts parts;
  std::vector<ShownFrame> shown;
  ShowConfig config = Headless(60.0, &shown);
  int asked = 0;
  config.stopRequested = [&] { return ++asked > 10; };
  ASSERT_EQ(RunShow(config), EXIT_NORMAL);
  EXPECT_EQ(asked, 11);
  EXPECT_EQ(shown.size(), 10u);
  EXPECT_EQ(CountFrames(partCalls), 10);
}

TEST(Show, FramesAreClearedBeforeThePartDraws) {
  RecordingParts parts;
  // A part that leaves a mark in the frame where the previous frame's mark would still show.
  partDispatch.parts[0].frame = [] {
    ASSERT_NE(FrameBuffer.pixels, nullptr);
    EXPECT_EQ(FrameBuffer.pixels[100], 0u);
    FrameBuffer.pixels[100] = 0xFFFFFFFF;
  };
  std::vector<ShownFrame> shown;
  ShowConfig config = Headless(60.0, &shown);
  config.onFrame = [](int frame, float, const uint32_t* screen) {
    // The frame sits 64 rows down in the screen buffer.
    EXPECT_EQ(screen[64 * WIDTH + 100], 0xFFFFFFFFu);
    return frame < 5;
  };
  EXPECT_EQ(RunShow(config), EXIT_NORMAL);
}

TEST(Show, NoDisplayEndsWithExitCodeOneBeforeAnySetUp) {
  RecordingParts parts;
  const char* old = std::getenv("SDL_VIDEODRIVER");
  std::string saved = old != nullptr ? old : "";
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  ShowConfig config;
  config.audio = false;
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunShow(config), EXIT_NO_DISPLAY);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(partCalls.empty());
  EXPECT_EQ(frameBufferState.screenBuffer, nullptr);
  if (old != nullptr) {
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_VIDEODRIVER");
  }
}
