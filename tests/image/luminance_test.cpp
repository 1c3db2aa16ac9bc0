// Mean luminance from channel counts: known frames, flat-colour detection, and the luminance a fade
// toward a colour gives, worked out from the counts, against the faded pixels themselves.
#include "image/luminance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "image/blit.h"
#include "image/image.h"
#include "tests/show/frame_statistics.h"
#include "tests/support/random_pixels.h"

namespace {

TEST(Luminance, MeanOfSmallPicturesAndWhetherTheyAreFlat) {
  const struct {
    const char* what;
    std::vector<uint32_t> pixels;
    double luminance;
    bool flat;
  } cases[] = {
      {"flat grey", {0xFF808080u, 0xFF808080u, 0xFF808080u}, 0.2158605, true},
      {"one pixel", {0xFFFFFFFFu}, 1.0, true},
      {"white whatever the alpha", {0x00FFFFFFu, 0xFFFFFFFFu, 0x12FFFFFFu}, 1.0, true},
      {"half black, half white", {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu}, 0.5, false},
      {"the last pixel differs", {0xFF202020u, 0xFF202020u, 0xFF202020u, 0xFF202020u, 0xFF202021u}, 0.01445, false},
      {"pure red and blue", {0xFFFF0000u, 0xFF0000FFu}, 0.1424, false},
      {"the same bytes in other channels", {0xFF102030u, 0xFF301020u}, 0.01230, false},
  };
  for (const auto& c : cases) {
    ChannelCounts counts;
    EXPECT_EQ(CountChannels(c.pixels.data(), c.pixels.size(), counts), c.flat) << c.what;
    EXPECT_EQ(counts.pixels, c.pixels.size()) << c.what;
    EXPECT_NEAR(MeanLuminance(counts), c.luminance, 1e-4) << c.what;
    // The test suite's own measure of a frame agrees.
    EXPECT_NEAR(MeanLuminance(counts), MeasureFrame(c.pixels.data(), int(c.pixels.size()), 1).luminance, 1e-12)
        << c.what;
  }
  ChannelCounts none;
  EXPECT_TRUE(CountChannels(nullptr, 0, none));
  EXPECT_EQ(MeanLuminance(none), 0.0);
  EXPECT_EQ(LinearLight(0), 0.0);
  EXPECT_EQ(LinearLight(255), 1.0);
}

// The filter chooses a fade from the counts alone; the pixels it then shows must have exactly
// the luminance and the counts it reckoned with.
TEST(Luminance, AFadeWorkedOutFromTheCountsMatchesTheFadedPixels) {
  const std::vector<uint32_t> source = testsupport::RandomPixels(4099, 17);
  for (uint32_t colour : {0xFF000000u, 0xFFFFFFFFu, 0xFF3080C0u, 0x00FEFEFEu}) {
    for (int amount : {0, 1, 100, 128, 254, 255, 511}) {
      ChannelCounts before, predicted, after;
      CountChannels(source.data(), source.size(), before);
      FadeCounts(before, amount, colour, predicted);
      std::vector<uint32_t> faded = source;
      FadeToColour(Image{int(faded.size()), 1, faded.data(), 0}, amount, colour);
      CountChannels(faded.data(), faded.size(), after);
      SCOPED_TRACE(testing::Message() << std::hex << colour << std::dec << " amount " << amount);
      EXPECT_EQ(0, std::memcmp(predicted.counts, after.counts, sizeof after.counts));
      EXPECT_EQ(predicted.pixels, after.pixels);
      EXPECT_NEAR(MeanLuminanceFaded(before, amount, colour), MeanLuminance(after), 1e-12);
    }
  }
}

}  // namespace
