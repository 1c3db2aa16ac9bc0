// The show loop run headless on the fixed-step clock: start-up order, the end test, stopping early,
// shutdown, and the exit code without a display.
#include "app/show.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "image/image.h"
#include "base/fatal.h"
#include "base/frame_timer.h"
#include "tests/app/recording_parts.h"
#include "base/fnv1a.h"
#include "tests/support/scoped_env.h"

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
  testsupport::ScopedEnv noDisplay("SDL_VIDEODRIVER", "no-such-driver");
  ShowConfig config;
  config.audio = false;
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunShow(config), EXIT_NO_DISPLAY);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(partCalls.empty());
  EXPECT_EQ(frameBufferState.screenBuffer, nullptr);
}

// A late start runs every earlier frame at the fixed step without showing it, and a looping show
// begins each round afresh.
namespace {

// The show's own parts on the content pack in the working directory, run headless.
bool HaveContentPack() { return std::filesystem::exists("do0z.avi"); }

uint64_t ScreenDigest(const uint32_t* screen) {
  return Fnv1a64(screen, size_t(WIDTH) * SCREEN_HEIGHT * sizeof(uint32_t));
}

struct FirstShown {
  int index = -1;
  float clock = 0.0f;
  std::vector<uint32_t> screen;
};

// Runs the show and keeps the first shown frame whose clock is at least `from`.
FirstShown RunUntil(ShowConfig config, float from) {
  FirstShown first;
  config.onFrame = [&](int frame, float clock, const uint32_t* screen) {
    if (clock < from) return true;
    first = {frame, clock, std::vector<uint32_t>(screen, screen + WIDTH * SCREEN_HEIGHT)};
    return false;
  };
  EXPECT_EQ(RunShow(config), EXIT_NORMAL);
  return first;
}

}  // namespace

TEST(ShowLateStart, CatchUpMakesTheSameCallsAsPlayingFromTheBeginning) {
  // Part starts, a cue time, a moment between frames, the very beginning.
  for (float start : {50.0f, 22.8f, 90.5f, 33.3f, 0.0f}) {
    std::vector<ShownFrame> full, late;
    std::vector<PartCall> fullCalls;
    FirstShown fullFirst, lateFirst;
    {
      RecordingParts parts;
      fullFirst = RunUntil(Headless(60.0, &full), start);
      fullCalls = partCalls;
    }
    {
      RecordingParts parts;
      ShowConfig config = Headless(60.0, &late);
      config.startSeconds = start;
      lateFirst = RunUntil(config, start);
      // Every set-up, frame and cue of the catch-up, in order and at the same clock.
      EXPECT_EQ(partCalls, fullCalls) << start;
    }
    ASSERT_GE(lateFirst.index, 0) << start;
    EXPECT_EQ(lateFirst.index, fullFirst.index) << start;
    EXPECT_EQ(lateFirst.clock, fullFirst.clock) << start;
    EXPECT_GE(lateFirst.clock, start);
    if (start > 0.0f) {
      EXPECT_LT(lateFirst.clock - float(1.0 / 60.0), start);
    }
  }
}

TEST(ShowLateStart, NoFrameBeforeTheStartIsShownAndTheRealClockStartsAfterTheCatchUp) {
  RecordingParts parts;
  std::vector<ShownFrame> shown;
  ShowConfig config = Headless(60.0, &shown);
  config.clock = ShowClockSource::REAL_TIME;
  config.startSeconds = 100.0f;
  std::vector<float> clocks;
  const auto began = std::chrono::steady_clock::now();
  double catchUpSeconds = 0.0;
  config.onFrame = [&](int, float clock, const uint32_t*) {
    if (clocks.empty()) {
      catchUpSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    }
    clocks.push_back(clock);
    return clocks.size() < 5;
  };
  ASSERT_EQ(RunShow(config), EXIT_NORMAL);
  ASSERT_EQ(clocks.size(), 5u);
  EXPECT_GE(clocks[0], 100.0f);
  EXPECT_LT(clocks[0], 100.0f + float(1.0 / 60.0));
  // After the catch-up the frames take real time, far less than a fixed step each here, and none
  // of them carries the time the catch-up took.
  EXPECT_LT(clocks[4] - clocks[0], 4 * float(1.0 / 60.0));
  EXPECT_LT(double(clocks[4] - clocks[0]), 0.5 * catchUpSeconds);
}

TEST(ShowLateStart, StartAtFiftySecondsGivesTheSameScreenAsPlayingThere) {
  if (!HaveContentPack()) GTEST_SKIP() << "the content pack do0z.avi is not in the working directory";
  // Half-second steps keep the sanitizer build's run short and land exactly on 50.0; the call
  // sequence at the default 1/60 s step is checked above with stand-in parts.
  std::vector<ShownFrame> unused;
  ShowConfig config = Headless(2.0, &unused);
  const FirstShown played = RunUntil(config, 50.0f);
  config.startSeconds = 50.0f;
  const FirstShown started = RunUntil(config, 0.0f);
  ASSERT_EQ(played.screen.size(), size_t(WIDTH * SCREEN_HEIGHT));
  ASSERT_EQ(started.screen.size(), played.screen.size());
  EXPECT_EQ(started.index, played.index);
  EXPECT_EQ(started.clock, 50.0f);
  EXPECT_EQ(played.clock, 50.0f);
  // The picture has something in it: the comparison is not between two black screens.
  const uint32_t* frame = played.screen.data() + 64 * WIDTH;
  EXPECT_TRUE(std::any_of(frame, frame + WIDTH * HEIGHT, [&](uint32_t p) { return (p ^ frame[0]) & 0xFFFFFF; }));
  for (size_t i = 0; i < played.screen.size(); ++i) {
    ASSERT_EQ(started.screen[i], played.screen[i]) << "pixel " << i % WIDTH << "," << i / WIDTH;
  }
}

TEST(ShowLoop, EveryRoundMakesTheSameCallsAsTheFirst) {
  RecordingParts parts;
  std::vector<ShownFrame> shown;
  ShowConfig config = Headless(1.0, &shown);
  config.loop = true;
  config.startSeconds = 60.0f;  // only the first round starts late
  std::vector<size_t> roundStarts;  // index into partCalls where each round's set-up began
  config.stopRequested = [&] {
    // A round's first question comes right after its seven set-ups; the fourth round is stopped.
    if (partCalls.size() >= size_t(PART_COUNT) && partCalls.back().kind == 'S') {
      roundStarts.push_back(partCalls.size() - PART_COUNT);
    }
    return roundStarts.size() == 4;
  };
  ASSERT_EQ(RunShow(config), EXIT_NORMAL);
  ASSERT_EQ(roundStarts.size(), 4u);
  // Round one starts at 60 s; rounds two and three from the beginning, alike call for call.
  EXPECT_EQ(shown.front().clock, 60.0f);
  const auto at = [&](int round) { return partCalls.begin() + long(roundStarts[size_t(round)]); };
  const std::vector<PartCall> second(at(1), at(2));
  const std::vector<PartCall> third(at(2), at(3));
  ASSERT_EQ(second.size(), third.size());
  EXPECT_EQ(second, third);
  EXPECT_EQ(second[PART_COUNT], (PartCall{'F', 1, 0, 1.0f}));
  // Each round reaches the end: 120 frames of 1 s shown, the 121st drawn past the end.
  EXPECT_EQ(CountFrames(second), 121);
  EXPECT_EQ(shown.size(), size_t(61 + 120 + 120));
}

TEST(ShowLoop, SecondRoundRendersTheSameFramesAsAFreshStart) {
  if (!HaveContentPack()) GTEST_SKIP() << "the content pack do0z.avi is not in the working directory";
  constexpr int FRAMES = 20;
  constexpr double FPS = 2.0;  // a coarse step keeps the whole first round short
  std::vector<ShownFrame> unused;
  ShowConfig config = Headless(FPS, &unused);
  std::vector<uint64_t> fresh;
  config.onFrame = [&](int frame, float, const uint32_t* screen) {
    fresh.push_back(ScreenDigest(screen));
    return frame + 1 < FRAMES;
  };
  ASSERT_EQ(RunShow(config), EXIT_NORMAL);

  std::vector<std::vector<uint64_t>> rounds;
  config.loop = true;
  config.onFrame = [&](int frame, float, const uint32_t* screen) {
    if (frame == 0) rounds.emplace_back();
    rounds.back().push_back(ScreenDigest(screen));
    return !(rounds.size() == 2 && frame + 1 == FRAMES);
  };
  ASSERT_EQ(RunShow(config), EXIT_NORMAL);
  ASSERT_EQ(rounds.size(), 2u);
  EXPECT_EQ(rounds[0].size(), size_t(SHOW_LENGTH * FPS));
  ASSERT_EQ(fresh.size(), size_t(FRAMES));
  rounds[0].resize(FRAMES);
  EXPECT_EQ(rounds[0], fresh);
  EXPECT_EQ(rounds[1], fresh);
  // Not a still picture: the frames differ from one another.
  EXPECT_NE(std::set<uint64_t>(fresh.begin(), fresh.end()).size(), 1u);
}
