// Gentle mode on short runs of synthetic frames that flash, invert and fade: what it shows makes no
// general flash at 30, 60 or 144 frames a second, a beat still shows as a pulse of the picture, and
// a picture without a swing passes through untouched.
#include "app/gentle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "image/blit.h"
#include "image/flash_analysis.h"
#include "image/frame_effects.h"
#include "image/image.h"
#include "image/red_limit.h"
#include "image/window_luminance.h"
#include "tests/show/frame_statistics.h"

namespace {

constexpr size_t FRAME_OFFSET = size_t(WIDTH) * (SCREEN_HEIGHT - HEIGHT) / 2;
constexpr size_t SCREEN_PIXELS = size_t(WIDTH) * SCREEN_HEIGHT;
constexpr uint32_t WHITE = 0xFFFFFFFFu;

// A textured picture around `level` (0-255 per channel), black bands. Moving it by `shift` moves
// the texture but keeps every channel's values, so its luminance stays exactly the same.
void DrawPicture(std::vector<uint32_t>& screen, int level, int shift) {
  // Row y at shift s is the row that starts (13 y + s) mod 64 places into one pattern of 64 + 512.
  std::vector<uint32_t> pattern(64 + WIDTH);
  for (int x = 0; x < 64 + WIDTH; ++x) {
    const int wave = (x * 7) % 64 - 32;
    pattern[size_t(x)] = PackColour(std::clamp(level + wave, 0, 255), std::clamp(level - wave / 2, 0, 255),
                                    std::clamp(level + wave / 4 + 10, 0, 255), 255);
  }
  std::fill(screen.begin(), screen.end(), 0u);
  for (int y = 0; y < HEIGHT; ++y) {
    // x * 7 + c = (x + c * 55) * 7 mod 64, since 7 * 55 = 385 = 1 mod 64.
    const size_t start = size_t((y * 13 + shift) % 64 * 55 % 64);
    std::copy_n(pattern.begin() + long(start), WIDTH, screen.begin() + long(FRAME_OFFSET + size_t(y) * WIDTH));
  }
}

Image Frame(std::vector<uint32_t>& screen) { return Image{WIDTH, HEIGHT, screen.data() + FRAME_OFFSET, 0}; }

struct Played {
  std::vector<double> drawn, shown;
  std::vector<FrameStatistics> shownStats;
  std::vector<bool> untouched;  // the frame shown is the frame drawn, bit for bit
  bool bandsKept = true;
};

// Plays `frames` frames at `fps` through gentle mode, drawn by draw(frame index, seconds, screen).
Played Play(int frames, double fps, bool fromBlack,
         const std::function<void(int, double, std::vector<uint32_t>&)>& draw) {
  GentleReset();
  GentleSetOn(true);
  GentleStartAfresh(fromBlack);
  Played run;
  std::vector<uint32_t> screen(SCREEN_PIXELS);
  for (int i = 0; i < frames; ++i) {
    draw(i, i / fps, screen);
    const uint32_t* shown = GentleFrame(screen.data(), 1.0 / fps);
    run.drawn.push_back(MeasureFrame(screen.data() + FRAME_OFFSET, WIDTH, HEIGHT).luminance);
    run.shownStats.push_back(MeasureFrame(shown + FRAME_OFFSET, WIDTH, HEIGHT));
    run.shown.push_back(run.shownStats.back().luminance);
    run.untouched.push_back(std::equal(screen.begin(), screen.end(), shown));
    run.bandsKept = run.bandsKept && std::equal(screen.begin(), screen.begin() + long(FRAME_OFFSET), shown) &&
                    std::equal(screen.end() - long(FRAME_OFFSET), screen.end(), shown + SCREEN_PIXELS - FRAME_OFFSET);
  }
  GentleReset();
  return run;
}

// The widest difference in luminance between two frames less than a second apart.
double WidestSwingWithinASecond(const std::vector<double>& luminance, double fps) {
  double widest = 0;
  const size_t window = size_t(std::ceil(fps));
  for (size_t i = 0; i < luminance.size(); ++i) {
    for (size_t j = i + 1; j < std::min(luminance.size(), i + window); ++j) {
      widest = std::max(widest, std::abs(luminance[j] - luminance[i]));
    }
  }
  return widest;
}

// The beats of the show's parts, drawn over a dim picture.
void WhiteFlashEvery035(int, double t, std::vector<uint32_t>& screen) {
  DrawPicture(screen, 50, int(t * 120));
  if (std::fmod(t, 0.35) < 0.15) ImageFill(Frame(screen), WHITE);
}
void FadeFromWhiteEvery07(int, double t, std::vector<uint32_t>& screen) {
  DrawPicture(screen, 40, 0);
  const double since = std::fmod(t, 0.7);
  if (since < 0.3) FadeToColour(Frame(screen), int(since * 255 * 3.33), WHITE);
}
void InversionSwing(int, double t, std::vector<uint32_t>& screen) {
  DrawPicture(screen, 60, int(t * 60));
  const double since = std::fmod(t, 1.0);  // to the negative over half a second and back
  InvertFade(Frame(screen), since < 0.5 ? int(since * 512) : int(255 - (since - 0.5) * 512));
}
void SnapToNegativeAndBack(int, double t, std::vector<uint32_t>& screen) {
  DrawPicture(screen, 40, 0);
  InvertFade(Frame(screen), std::max(0, int(255 - std::fmod(t, 0.6) * 600)));
}
void FadeToBlackAndBack(int, double t, std::vector<uint32_t>& screen) {
  DrawPicture(screen, 200, 0);
  const double since = std::fmod(t, 0.8);
  FadeToColour(Frame(screen), since < 0.4 ? int(255 - since * 637) : int((since - 0.4) * 637), 0xFF000000u);
}

TEST(Gentle, FlashesInversionsAndFadesMakeNoGeneralFlashAtAnyFrameRate) {
  const struct {
    const char* what;
    void (*draw)(int, double, std::vector<uint32_t>&);
  } cases[] = {
      {"a white flash every 0.35 s", WhiteFlashEvery035},
      {"a fade from white every 0.7 s", FadeFromWhiteEvery07},
      {"a swing to the negative and back every second", InversionSwing},
      {"a snap to the negative every 0.6 s", SnapToNegativeAndBack},
      {"a fade to black and back every 0.8 s", FadeToBlackAndBack},
  };
  for (const auto& c : cases) {
    // Every rate from a fresh start; from black at 60 frames a second.
    const struct {
      double fps;
      bool fromBlack;
    } runs[] = {{30.0, false}, {60.0, false}, {144.0, false}, {60.0, true}};
    for (const auto [fps, fromBlack] : runs) {
      SCOPED_TRACE(testing::Message() << c.what << " at " << fps << " fps" << (fromBlack ? " from black" : ""));
      const Played run = Play(int(fps * 2.5), fps, fromBlack, c.draw);
      ASSERT_GE(MostFlashesInOneSecond(run.drawn, fps), 1) << "the frames drawn do flash";
      EXPECT_EQ(MostFlashesInOneSecond(run.shown, fps), 0);
      // A fresh start shows its first frames as they are; flat ones (a flash) set no level, so the
      // bound holds from the first frame with a picture.
      const auto first = std::find_if(run.shownStats.begin(), run.shownStats.end(),
                                      [](const FrameStatistics& s) { return s.deviation > 0; });
      const std::vector<double> fromPicture(run.shown.begin() + (first - run.shownStats.begin()), run.shown.end());
      EXPECT_LE(WidestSwingWithinASecond(fromPicture, fps), GENTLE_SWING + 1e-9);
      EXPECT_TRUE(run.bandsKept);
    }
  }
}

// Flashes in one area of the picture, which the frame's mean hardly shows or does not show at all.
void FillRect(std::vector<uint32_t>& screen, int x, int y, int width, int height, uint32_t colour) {
  for (int j = y; j < y + height; ++j) {
    std::fill_n(screen.begin() + long(FRAME_OFFSET + size_t(j) * WIDTH + size_t(x)), width, colour);
  }
}
void WindowFlashEvery03(int, double t, std::vector<uint32_t>& screen) {
  DrawPicture(screen, 40, int(t * 60));
  if (std::fmod(t, 0.3) < 0.15) FillRect(screen, 300, 60, FLASH_WINDOW_WIDTH, FLASH_WINDOW_HEIGHT, WHITE);
}
void PatchesSwapSidesEvery04(int, double t, std::vector<uint32_t>& screen) {
  DrawPicture(screen, 30, 0);
  const bool left = std::fmod(t, 0.8) < 0.4;
  FillRect(screen, left ? 20 : 320, 40, 170, 160, WHITE);
}
void RedFlashEvery025(int, double t, std::vector<uint32_t>& screen) {
  DrawPicture(screen, 30, 0);
  if (std::fmod(t, 0.25) < 0.125) FillRect(screen, 100, 50, 250, 150, PackColour(230, 20, 10, 255));
}
void SpotRunsAcross(int, double t, std::vector<uint32_t>& screen) {
  DrawPicture(screen, 20, 0);
  FillRect(screen, int(std::fmod(t * 700, WIDTH - 180)), 70, 180, 120, WHITE);
}

TEST(Gentle, NoWindowSwingsAndNoRedFlashAtAnyFrameRate) {
  const struct {
    const char* what;
    void (*draw)(int, double, std::vector<uint32_t>&);
  } cases[] = {
      {"a window-sized white patch every 0.3 s", WindowFlashEvery03},
      {"bright patches swapping sides every 0.4 s", PatchesSwapSidesEvery04},
      {"a saturated red patch every 0.25 s", RedFlashEvery025},
      {"a bright spot running across", SpotRunsAcross},
  };
  for (const auto& c : cases) {
    for (const double fps : {30.0, 60.0, 144.0}) {
      SCOPED_TRACE(testing::Message() << c.what << " at " << fps << " fps");
      GentleReset();
      GentleSetOn(true);
      GentleStartAfresh(false);
      FlashAnalysis drawn, shown;
      FlashAnalysisBegin(drawn, WIDTH, SCREEN_HEIGHT, 64, HEIGHT, fps);
      FlashAnalysisBegin(shown, WIDTH, SCREEN_HEIGHT, 64, HEIGHT, fps);
      std::vector<uint32_t> screen(SCREEN_PIXELS);
      bool redKept = true;
      for (int i = 0; i < int(fps * 2); ++i) {
        c.draw(i, i / fps, screen);
        // What the frames drawn do is the same at every rate; it is measured once.
        if (fps == 30.0) FlashAnalysisAddScreen(drawn, screen.data());
        const uint32_t* picture = GentleFrame(screen.data(), 1.0 / fps);
        FlashAnalysisAddScreen(shown, picture);
        for (size_t p = 0; p < SCREEN_PIXELS && redKept; ++p) redKept = PixelRed(picture[p]) <= RED_LIMIT * RED_UNITS;
      }
      FlashAnalysisFinish(drawn);
      FlashAnalysisFinish(shown);
      const FlashTotals before = FlashAnalysisTotals(drawn), after = FlashAnalysisTotals(shown);
      if (fps == 30.0) {
        ASSERT_GE(std::max(before.generalFlashes, before.redFlashes), 1) << "the frames drawn do flash";
      }
      EXPECT_EQ(after.generalFlashes, 0);
      EXPECT_EQ(after.redFlashes, 0);
      EXPECT_EQ(after.frameGeneralFlashes, 0);
      EXPECT_LT(after.swing, SWING_LIMIT);
      EXPECT_LE(after.swing, GENTLE_REGION_SWING + 0.001);
      EXPECT_TRUE(redKept);
    }
  }
  GentleReset();
}

TEST(Gentle, AWhiteFlashShowsAsAPulseOfThePicture) {
  const double fps = 60;
  const Played run = Play(240, fps, false, WhiteFlashEvery035);
  int pulses = 0;
  for (size_t i = 1; i < run.shown.size(); ++i) {
    const bool flashBegins = run.drawn[i] > 0.99 && run.drawn[i - 1] < 0.99;
    if (!flashBegins) continue;
    // The picture, not a blank frame, brighter than the frame before by most of the swing allowed.
    EXPECT_GE(run.shownStats[i].deviation, NEAR_UNIFORM_DEVIATION) << "frame " << i;
    EXPECT_GT(run.shown[i] - run.shown[i - 1], GENTLE_SWING / 2) << "frame " << i;
    ++pulses;
  }
  EXPECT_GE(pulses, 10);
  // Between the flashes the picture comes back as drawn.
  int untouched = 0;
  for (size_t i = 0; i < run.shown.size(); ++i) untouched += run.drawn[i] < 0.99 && run.untouched[i];
  EXPECT_GT(untouched, 100);
}

TEST(Gentle, APictureWithoutASwingPassesUntouched) {
  // A moving picture whose luminance never changes, and one that drifts slowly.
  const Played steady = Play(180, 60, false, [](int i, double, std::vector<uint32_t>& s) { DrawPicture(s, 120, i * 3); });
  EXPECT_EQ(std::count(steady.untouched.begin(), steady.untouched.end(), true), 180);
  const Played drift =
      Play(180, 60, false, [](int i, double, std::vector<uint32_t>& s) { DrawPicture(s, 100 + i / 6, i); });
  EXPECT_EQ(std::count(drift.untouched.begin(), drift.untouched.end(), true), 180);
  ASSERT_GT(drift.drawn.back() - drift.drawn.front(), 0.03);
  // From black the show rises to its picture within a few seconds and then shows it as it is.
  const Played risen = Play(480, 60, true, [](int i, double, std::vector<uint32_t>& s) { DrawPicture(s, 120, i); });
  EXPECT_LE(risen.shown.front(), GENTLE_SWING + 1e-9);
  EXPECT_FALSE(risen.untouched.front());
  const auto firstUntouched = std::find(risen.untouched.begin(), risen.untouched.end(), true);
  ASSERT_NE(firstUntouched, risen.untouched.end());
  EXPECT_LT(firstUntouched - risen.untouched.begin(), 300);
  EXPECT_TRUE(std::all_of(firstUntouched, risen.untouched.end(), [](bool b) { return b; }));
}

TEST(Gentle, AFreshStartShowsTheNewMomentAsItIs) {
  GentleReset();
  GentleSetOn(true);
  GentleStartAfresh(false);
  std::vector<uint32_t> dark(SCREEN_PIXELS), bright(SCREEN_PIXELS), white(SCREEN_PIXELS);
  DrawPicture(dark, 20, 0);
  DrawPicture(bright, 220, 0);
  white = dark;
  ImageFill(Frame(white), WHITE);
  for (int i = 0; i < 30; ++i) GentleFrame(dark.data(), 1.0 / 60);
  // Without a fresh start the bright picture is held down to the dark one's level...
  const uint32_t* held = GentleFrame(bright.data(), 1.0 / 60);
  EXPECT_FALSE(std::equal(bright.begin(), bright.end(), held));
  EXPECT_LE(MeasureFrame(held + FRAME_OFFSET, WIDTH, HEIGHT).luminance,
            MeasureFrame(dark.data() + FRAME_OFFSET, WIDTH, HEIGHT).luminance + GENTLE_SWING + 1e-9);
  // ...after a seek it is shown as it is, and a flat white frame there sets no level to hold to.
  GentleStartAfresh(false);
  const uint32_t* shown = GentleFrame(white.data(), 1.0 / 60);
  EXPECT_TRUE(std::equal(white.begin(), white.end(), shown));
  shown = GentleFrame(bright.data(), 1.0 / 60);
  EXPECT_TRUE(std::equal(bright.begin(), bright.end(), shown));
  EXPECT_EQ(GentleHeld(dark.data()), gentle.picture.data());
  GentleReset();
}

TEST(Gentle, OffTheScreenIsShownItself) {
  GentleReset();
  std::vector<uint32_t> screen(SCREEN_PIXELS, WHITE);
  EXPECT_EQ(GentleFrame(screen.data(), 1.0 / 60), screen.data());
  EXPECT_EQ(GentleHeld(screen.data()), screen.data());
  EXPECT_TRUE(gentle.levels.empty());
  GentleSetOn(true);
  EXPECT_NE(GentleFrame(screen.data(), 1.0 / 60), screen.data());
  GentleSetOn(false);
  EXPECT_EQ(GentleHeld(screen.data()), screen.data());
  GentleReset();
}

}  // namespace
