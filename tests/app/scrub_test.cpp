// Seeking: a seek to a moment gives exactly the frame and state that the fixed-step run from the
// beginning gives there, backward, forward, across every part boundary, after live play at other
// steps, while the history runs in between and after the show was set up again; and running the
// history never changes the live show.
#include "app/scrub.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

#include "app/recorder.h"
#include "app/show.h"
#include "app/timeline.h"
#include "base/frame_timer.h"
#include "image/image.h"
#include "base/fnv1a.h"

namespace {

// A coarse step keeps the whole-show runs short in the sanitizer build; the history and the seeks
// do not depend on it.
constexpr int FPS = 10;

uint64_t ScreenDigest() {
  return Fnv1a64(frameBufferState.screenBuffer, size_t(WIDTH) * SCREEN_HEIGHT * sizeof(uint32_t));
}

// One fixed-step frame after the state in place.
void StepFixed() {
  frameTimer.TickFixed(FPS);
  RunShowFrame();
}

// The fixed-step run from the beginning: the screen's digest and the clock after every frame
// (index 0 is frame 1).
struct Reference {
  std::vector<uint64_t> digests;
  std::vector<float> clocks;
};

const Reference& FixedStepRun() {
  static Reference reference;
  if (reference.digests.empty()) {
    SetUpShow();
    for (int frame = 1; frame <= ShowFrameCount(FPS); ++frame) {
      StepFixed();
      reference.digests.push_back(ScreenDigest());
      reference.clocks.push_back(timeline.showClock);
    }
    ShutDownShow();
  }
  return reference;
}

class ScrubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists("do0z.avi")) GTEST_SKIP() << "no content pack do0z.avi in the working directory";
    reference_ = &FixedStepRun();
    SetUpShow();
    ScrubBegin(FPS);
  }
  void TearDown() override {
    ScrubReset();
    ShutDownShow();
  }

  // Seeks and checks the frame, the clock, and the state through the next frames run from it.
  void ExpectSeekMatches(float seconds, int framesAfter = 2) {
    ASSERT_TRUE(ScrubSeek(seconds));
    const int frame = ScrubFrameAt(seconds);
    ASSERT_GE(frame, 1);
    ASSERT_LE(frame, int(reference_->digests.size()));
    EXPECT_EQ(timeline.showClock, reference_->clocks[frame - 1]) << "seek to " << seconds;
    EXPECT_EQ(ScreenDigest(), reference_->digests[frame - 1]) << "seek to " << seconds << ", frame " << frame;
    for (int i = 1; i <= framesAfter && frame + i <= int(reference_->digests.size()); ++i) {
      StepFixed();
      EXPECT_EQ(ScreenDigest(), reference_->digests[frame + i - 1])
          << "frame " << frame + i << " after a seek to " << seconds;
    }
  }

  const Reference* reference_ = nullptr;
};

// Moments just before, at and just after every part's start, whose state each part's first frame
// sets up.
std::vector<float> PartBoundaries() {
  std::vector<float> moments;
  for (float start : showSync.partStartTimes) {
    for (float offset : {-0.15f, 0.0f, 0.05f, 0.15f}) moments.push_back(std::max(0.0f, start + offset));
  }
  return moments;
}

}  // namespace

TEST(ScrubFrames, AMomentFallsOnTheFirstFrameWhoseClockReachesIt) {
  ScrubBegin(FPS);
  const float step = float(1.0 / FPS);
  struct Case {
    float seconds;
    int frame;
  } cases[] = {
      {-3.0f, 1}, {0.0f, 1}, {step, 1}, {step * 1.5f, 2}, {10.05f, 101}, {60.03f, 601},
      {SHOW_LENGTH, scrub.lastFrame}, {500.0f, scrub.lastFrame},
  };
  for (const Case& c : cases) EXPECT_EQ(ScrubFrameAt(c.seconds), c.frame) << c.seconds;
  EXPECT_EQ(scrub.lastFrame, ShowFrameCount(FPS));
  EXPECT_EQ(scrub.interval, int(SNAPSHOT_SECONDS * FPS));
  ScrubReset();
}

TEST(ScrubTargets, KeysGoByTheClockAndThePartSchedule) {
  struct Case {
    SeekRequest request;
    float clock;
    int part;
    float target;
  } cases[] = {
      {{SEEK_BY, -1.0f}, 40.0f, 3, 39.0f},
      {{SEEK_BY, 5.0f}, 40.0f, 3, 45.0f},
      {{SEEK_BY, -5.0f}, 2.0f, 1, 0.0f},       // not before the beginning
      {{SEEK_BY, 5.0f}, 118.0f, 7, 120.0f},    // nor past the end
      {{SEEK_RESTART, 0.0f}, 77.0f, 5, 0.0f},
      {{SEEK_NEXT_PART, 0.0f}, 40.0f, 3, showSync.partStartTimes[3]},
      {{SEEK_NEXT_PART, 0.0f}, 0.2f, 1, showSync.partStartTimes[1]},
      {{SEEK_NEXT_PART, 0.0f}, 115.0f, 7, -1.0f},  // no part after the last
      {{SEEK_PREVIOUS_PART, 0.0f}, 40.0f, 3, showSync.partStartTimes[2]},  // back to the start of the part
      // Within half a second of a part's start, on to the part before.
      {{SEEK_PREVIOUS_PART, 0.0f}, showSync.partStartTimes[2] + 0.3f, 3, showSync.partStartTimes[1]},
      {{SEEK_PREVIOUS_PART, 0.0f}, 0.3f, 1, 0.0f},
      {{SEEK_NONE, 0.0f}, 40.0f, 3, -1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SeekTarget(c.request, c.clock, c.part), c.target) << c.request.kind << " from " << c.clock;
  }
}

TEST_F(ScrubTest, SeeksBackwardForwardAndAcrossEveryPartGiveThePlayedFrame) {
  std::vector<float> moments = PartBoundaries();
  // Backward through all of them, then forward, then far jumps both ways.
  std::sort(moments.begin(), moments.end(), std::greater<float>());
  for (float t : moments) ExpectSeekMatches(t);
  std::sort(moments.begin(), moments.end());
  for (float t : moments) ExpectSeekMatches(t);
  for (float t : {119.9f, 0.0f, 88.8f, 3.3f, 120.0f, 60.05f, 59.95f}) ExpectSeekMatches(t);
}

TEST_F(ScrubTest, SeeksAfterLivePlayAtOtherStepsAndWhileTheHistoryRunsOn) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> frameLength(0.004f, 0.06f);
  std::uniform_real_distribution<float> moment(0.0f, SHOW_LENGTH);
  for (int round = 0; round < 12; ++round) {
    // Live frames at steps of the real frame timer's kind, and the history run on between them.
    for (int i = 0; i < 20 && timeline.showClock < SHOW_LENGTH - 1.0f; ++i) {
      frameTimer.timeStep = frameLength(random);
      RunShowFrame();
      ScrubAdvance(0.0005);
    }
    ExpectSeekMatches(moment(random), 1);
  }
  // Once the whole history is there, seeks need no frames beyond the nearest snapshot.
  ScrubAdvance(1e9);
  EXPECT_EQ(scrub.frontier.frame, scrub.lastFrame);
  EXPECT_EQ(int(scrub.snapshots.size()), scrub.lastFrame / scrub.interval + 1);
  for (int i = 0; i < 10; ++i) ExpectSeekMatches(moment(random), 1);
}

TEST_F(ScrubTest, SeeksGiveThePlayedFrameAfterTheShowWasSetUpAgain) {
  ExpectSeekMatches(100.0f, 0);
  // The next round of a looping show: everything set up afresh, a new history.
  ScrubReset();
  ShutDownShow();
  SetUpShow();
  ScrubBegin(FPS);
  for (float t : {57.0f, 12.0f, 113.0f}) ExpectSeekMatches(t);
}

TEST_F(ScrubTest, RunningTheHistoryNeverChangesTheLiveShow) {
  // Two live runs at the same irregular steps, one with the history run on after every frame.
  std::vector<uint64_t> plain;
  std::vector<float> steps;
  std::mt19937 random(11);
  std::uniform_real_distribution<float> frameLength(0.01f, 0.4f);
  for (float clock = 0.0f; clock < SHOW_LENGTH - 0.5f; clock += steps.back()) steps.push_back(frameLength(random));
  for (float step : steps) {
    frameTimer.timeStep = step;
    RunShowFrame();
    plain.push_back(ScreenDigest());
  }
  ScrubReset();
  ShutDownShow();
  SetUpShow();
  ScrubBegin(FPS);
  for (size_t i = 0; i < steps.size(); ++i) {
    frameTimer.timeStep = steps[i];
    RunShowFrame();
    ASSERT_EQ(ScreenDigest(), plain[i]) << "live frame " << i;
    ScrubAdvance(0.002);
    // The picture a paused show holds stays too.
    ASSERT_EQ(ScreenDigest(), plain[i]) << "live frame " << i << " after the history ran on";
    EXPECT_EQ(frameTimer.timeStep, steps[i]);
  }
  EXPECT_GT(scrub.frontier.frame, 0);
}
