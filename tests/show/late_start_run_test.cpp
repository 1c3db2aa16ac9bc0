// Late starts with the content pack, headless at the whole-show run's step: at every part's start
// and a tenth of a second before the end, the first frame shown is the frame the run from the
// beginning showed there, bit for bit, although the frames before it were run without pictures.
#include <gtest/gtest.h>

#include <vector>

#include "app/show.h"
#include "app/timeline.h"
#include "base/fatal.h"
#include "base/fnv1a.h"
#include "image/image.h"
#include "tests/show/show_run.h"

namespace {

using showrun::FPS;
using showrun::STEP;
using showrun::trace;

TEST_F(ShowRun, LateStartsAtEveryPartAndBeforeTheEndShowThePlayedFrame) {
  std::vector<float> starts(showSync.partStartTimes, showSync.partStartTimes + PART_COUNT);
  starts.push_back(119.9f);
  for (const float start : starts) {
    ShowConfig config;
    config.present = false;
    config.audio = false;
    config.clock = ShowClockSource::FIXED_STEP;
    config.fps = FPS;
    config.startSeconds = start;
    int index = -1;
    float clock = 0.0f;
    uint64_t digest = 0;
    config.onFrame = [&](int frame, float showClock, const uint32_t* screen) {
      index = frame;
      clock = showClock;
      digest = Fnv1a64(screen + WIDTH * ((SCREEN_HEIGHT - HEIGHT) / 2), size_t(WIDTH) * HEIGHT * sizeof(uint32_t));
      return false;
    };
    ASSERT_EQ(RunShow(config), EXIT_NORMAL) << start;
    ASSERT_GE(index, 0) << start;
    ASSERT_LT(size_t(index), trace.frames.size()) << start;
    const showrun::FrameRecord& played = trace.frames[size_t(index)];
    EXPECT_EQ(clock, played.showClock) << start;
    EXPECT_GE(clock, start);
    if (start > 0.0f) {
      EXPECT_LT(clock - STEP, start) << start;
    }
    EXPECT_EQ(digest, played.digest) << "the first frame of a start at " << start << " s, frame " << index;
  }
}

}  // namespace
