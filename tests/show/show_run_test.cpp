// Plays the whole show headless at a fixed step of 1/60 s with the content pack: it runs to its end
// through all seven parts, every part shows a picture, and the flash rate stays known. Each part's
// own checks on the same run are in tests/parts/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tests/show/frame_statistics.h"
#include "tests/show/show_run.h"

namespace {

using showrun::FPS;
using showrun::FrameRecord;
using showrun::STEP;
using showrun::trace;

TEST_F(ShowRun, PlaysToTheEndThroughAllSevenParts) {
  EXPECT_EQ(trace.exitCode, 0);
  ASSERT_FALSE(trace.frames.empty());
  EXPECT_LE(trace.frames.back().showClock, 120.0f);
  EXPECT_GT(trace.frames.back().showClock, 120.0f - 2 * STEP);
  for (int part = 1; part <= 7; ++part) EXPECT_FALSE(Part(part).empty()) << "part " << part;
}

TEST_F(ShowRun, EveryPartShowsAPictureAndTheFlashRateIsKnown) {
  // A near-uniform frame (pixel deviation below 8) shows nothing: flat grey where an inversion
  // passes its middle, near white in a flash. The flashes and inversions are the parts' own
  // arithmetic; the content decides how much picture survives them. The pure white frames of
  // part 2 are its flash (the first 0.15 s after each of its 30 beats), whatever the content.
  // Bounds a little above what the content gives at 1/60 s: part 2's share is its white flash;
  // part 6's inversion greys any picture for a few frames each time its amount passes 128.
  const double mostNearUniform[8] = {0, 0.05, 0.38, 0.01, 0.08, 0.10, 0.16, 0.0};
  std::vector<double> luminance;
  int mostFlashes = 0;
  for (int part = 1; part <= 7; ++part) {
    const std::vector<FrameRecord> frames = Part(part);
    int nearUniform = 0, white = 0;
    std::vector<double> partLuminance;
    for (const FrameRecord& r : frames) {
      nearUniform += r.stats.deviation < NEAR_UNIFORM_DEVIATION;
      white += r.stats.pureWhite;
      partLuminance.push_back(r.stats.luminance);
    }
    luminance.insert(luminance.end(), partLuminance.begin(), partLuminance.end());
    const int flashes = MostFlashesInOneSecond(partLuminance, FPS);
    mostFlashes = std::max(mostFlashes, flashes);
    const double share = double(nearUniform) / frames.size();
    std::printf("part %d: %zu frames, %.1f%% near-uniform, %.1f%% pure white, at most %d flashes in a second\n", part,
                frames.size(), 100 * share, 100.0 * white / frames.size(), flashes);
    EXPECT_LE(share, mostNearUniform[part]) << "part " << part;
  }
  const int showFlashes = MostFlashesInOneSecond(luminance, FPS);
  std::printf("the show: at most %d flashes in any one second\n", showFlashes);
  EXPECT_EQ(showFlashes, std::max(mostFlashes, showFlashes));
  EXPECT_EQ(showFlashes, 4) << "the README's photosensitivity warning states this figure";
}

}  // namespace
