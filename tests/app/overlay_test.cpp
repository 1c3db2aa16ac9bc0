// The maker's overlay: drawn into a copy of the screen's bands only, the cue strip's scale, and
// cues already fired drawn dimmer than those to come.
#include "app/overlay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/timeline.h"
#include "base/data_archive.h"
#include "image/image.h"

namespace {

uint32_t Brightness(uint32_t argb) { return ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF); }

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FrameBufferInit();
    TimelineReset();
    OverlayReset();
    for (int i = 0; i < WIDTH * HEIGHT; ++i) FrameBuffer.pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  }
  void TearDown() override {
    FrameBufferRelease();
    TimelineReset();
    OverlayReset();
    DataArchiveReset();
  }
};

}  // namespace

TEST(CueStrip, TwoSecondsEitherSideAcrossTheWidth) {
  struct Case {
    float cue, clock;
    int x;
  } cases[] = {
      {40.0f, 40.0f, 256}, {41.0f, 40.0f, 384}, {39.5f, 40.0f, 192}, {38.0f, 40.0f, 0},
      {42.0f, 40.0f, 512},  // the right end lies just off the strip
      {37.9f, 40.0f, -1},   {42.5f, 40.0f, -1},  {0.0f, 100.0f, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(CueStripX(c.cue, c.clock), c.x) << c.cue << " at " << c.clock;
}

TEST_F(OverlayTest, DrawsIntoACopyOfTheBandsAndNeverIntoTheScreen) {
  const std::vector<uint32_t> screen(frameBufferState.screenBuffer,
                                     frameBufferState.screenBuffer + WIDTH * SCREEN_HEIGHT);
  timeline.showClock = 45.5f;  // part 4: track 3 beats at 44.1 and 45.5 (fired), 46.2 (to come)
  timeline.currentPart = 4;
  timeline.partCursor = 4;
  while (timeline.tracks[2].times[timeline.tracks[2].next] <= 45.5f) ++timeline.tracks[2].next;
  SetOverlayStatus("bk4.png: the picture could not be decoded", true);

  const uint32_t* composed = ComposeOverlay(frameBufferState.screenBuffer);
  ASSERT_NE(composed, frameBufferState.screenBuffer);
  EXPECT_EQ(std::memcmp(screen.data(), frameBufferState.screenBuffer, screen.size() * 4), 0);
  // The frame itself is passed through unchanged.
  EXPECT_EQ(std::memcmp(composed + WIDTH * OVERLAY_TOP_ROWS, screen.data() + WIDTH * OVERLAY_TOP_ROWS,
                        size_t(WIDTH) * HEIGHT * 4), 0);
  int inkTop = 0, inkBottom = 0;
  for (int i = 0; i < WIDTH * OVERLAY_TOP_ROWS; ++i) inkTop += (composed[i] & 0xFFFFFF) != 0;
  for (int i = WIDTH * OVERLAY_BOTTOM_ROW; i < WIDTH * SCREEN_HEIGHT; ++i) inkBottom += (composed[i] & 0xFFFFFF) != 0;
  EXPECT_GT(inkTop, 200);
  EXPECT_GT(inkBottom, 200);

  // Track 3's row of ticks: the fired beat at 44.1 s dimmer than the coming one at 46.2 s.
  const int row = OVERLAY_BOTTOM_ROW + 4 + 2 * 11 + 3;
  const uint32_t fired = composed[row * WIDTH + CueStripX(44.1f, 45.5f)];
  const uint32_t coming = composed[row * WIDTH + CueStripX(46.2f, 45.5f)];
  EXPECT_GT(Brightness(fired), 0u);
  EXPECT_GT(Brightness(coming), Brightness(fired) * 3 / 2);
  // No track has a cue at the present moment's left edge of the strip.
  EXPECT_EQ(composed[row * WIDTH + 100] & 0xFFFFFF, 0u);
}

// The pixels of the first line of the top band from column fromX up to toX.
std::vector<uint32_t> FirstLine(const uint32_t* composed, int fromX, int toX) {
  std::vector<uint32_t> pixels;
  for (int y = 3; y < 3 + 8; ++y) pixels.insert(pixels.end(), composed + y * WIDTH + fromX, composed + y * WIDTH + toX);
  return pixels;
}

TEST_F(OverlayTest, NamesTheArchiveInUseAtTheRightOfTheFirstLine) {
  timeline.showClock = 12.0f;
  timeline.currentPart = 1;
  std::vector<std::vector<uint32_t>> lefts, rights;
  for (const char* name : {"", "do0z.avi", "/usr/share/games/qvdemo/do0z.avi",
                           "/a/very/long/folder/name/that/does/not/fit/on/the/line/at/all/beside/the/time/do0z.avi"}) {
    dataArchive.name = name;
    const uint32_t* composed = ComposeOverlay(frameBufferState.screenBuffer);
    lefts.push_back(FirstLine(composed, 0, 200));  // the show time and part: " 12.000 S   PART 1 ..."
    rights.push_back(FirstLine(composed, WIDTH / 2, WIDTH));
  }
  // The show time and part at the left are never overdrawn, however long the path.
  for (const auto& left : lefts) EXPECT_EQ(left, lefts[0]);
  // Each name draws differently: no archive, the working directory's, the installed one, a long one.
  for (size_t a = 0; a < rights.size(); ++a) {
    for (size_t b = a + 1; b < rights.size(); ++b) EXPECT_NE(rights[a], rights[b]) << a << " and " << b;
  }
  // The long path keeps its end: the last column of the line's room holds ink.
  int inkAtTheEnd = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = WIDTH / 2 - 16; x < WIDTH / 2; ++x) inkAtTheEnd += (rights[3][size_t(y * WIDTH / 2 + x)] & 0xFFFFFF) != 0;
  }
  EXPECT_GT(inkAtTheEnd, 0);
}
