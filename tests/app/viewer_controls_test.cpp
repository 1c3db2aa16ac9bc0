// The viewer's keys through the real event path: key table, full-screen toggle, and the show loop
// on SDL's dummy video driver taking screenshots, pausing and resuming, and ending on Q.
#include "app/viewer_controls.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "image/image.h"
#include "base/fatal.h"
#include "base/frame_timer.h"
#include "platform/presenter.h"
#include "platform/sdl/sdl_presenter.h"
#include "capture/screenshot.h"
#include "app/gentle.h"
#include "app/show.h"
#include "tests/app/recording_parts.h"
#include "tests/support/headless_sdl.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

SDL_Event KeyDown(SDL_Keycode key, uint16_t modifiers = KMOD_NONE, uint8_t repeat = 0) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  event.key.keysym.mod = modifiers;
  return event;
}

void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

// The frame timer's counter while one lives: it moves on by one count at every read, so that a
// frame step is never 0, and by whatever the test adds to `now`.
struct TestCounter {
  static inline int64_t now = 0;
  static int64_t Read() { return ++now; }
  TestCounter() : previous(SetCounterHook(Read)) { now = 0; }
  ~TestCounter() { SetCounterHook(previous); }
  TestCounter(const TestCounter&) = delete;
  TestCounter& operator=(const TestCounter&) = delete;
  CounterHook previous;
};

// The first part draws a picture that changes every frame, alpha bits included. The frames the seeking
// history runs without a picture are not counted.
int drawnFrames = 0;
void DrawPattern() {
  if (FrameBuffer.pixels == nullptr) return;
  ++drawnFrames;
  for (int i = 0; i < WIDTH * HEIGHT; ++i) FrameBuffer.pixels[i] = uint32_t(i + drawnFrames * 7919) * 2654435761u;
}

// The presenter and the show on the dummy video driver, screenshots into a directory of the test's own.
class ViewerTest : public testsupport::HeadlessSdlTest {
 protected:
  void SetUp() override {
    ScreenshotReset();
    screenshotState.directory = directory.string();
    ViewerReset();
    drawnFrames = 0;
  }
  void TearDown() override {
    HeadlessSdlTest::TearDown();
    ScreenshotReset();
    ViewerReset();
  }

  // A windowed show on the dummy driver with the recording parts, part 1 drawing the pattern.
  static ShowConfig WindowedShow(ShowClockSource clock) {
    partDispatch.parts[0].frame = DrawPattern;
    ShowConfig config;
    config.audio = false;
    config.presenterOptions.windowed = true;
    config.presenterOptions.vsync = false;
    config.clock = clock;
    return config;
  }

  static std::vector<uint32_t> ReadScreenshot(const fs::path& path) {
    testsupport::PngPixels png = testsupport::ReadPngFile(path.string());
    return png.ok ? png.pixels : std::vector<uint32_t>();
  }

  static uint32_t WindowCentre() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(presenter.renderer, &w, &h);
    uint32_t pixel = 0;
    SDL_Rect centre{w / 2, h / 2, 1, 1};
    SDL_RenderReadPixels(presenter.renderer, &centre, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    return pixel & 0xFFFFFF;
  }

  testsupport::TempFolder folder;
  const fs::path directory = folder.path;
};

}  // namespace

TEST(ViewerKeys, EachKeyHasItsAction) {
  struct Case {
    Key key;
    uint16_t modifiers;
    ViewerAction action;
  };
  const Case cases[] = {
      {Key::F11, 0, VIEWER_TOGGLE_FULLSCREEN},
      {Key::RETURN, KEY_MOD_ALT, VIEWER_TOGGLE_FULLSCREEN},
      {Key::RETURN, KEY_MOD_ALT | KEY_MOD_SHIFT, VIEWER_TOGGLE_FULLSCREEN},
      {Key::RETURN, 0, VIEWER_NONE},  // Enter alone is no toggle
      {Key::RETURN, KEY_MOD_CTRL, VIEWER_NONE},
      {Key::F12, 0, VIEWER_SCREENSHOT},
      {Key::SPACE, 0, VIEWER_TOGGLE_PAUSE},
      {Key::Q, 0, VIEWER_QUIT},
      {Key::Q, KEY_MOD_SHIFT, VIEWER_QUIT},
      {Key::ESCAPE, 0, VIEWER_NONE},  // the presenter's own, through the key state
      {Key::OTHER, 0, VIEWER_NONE},
      {Key::LEFT, 0, VIEWER_SEEK_BACK},
      {Key::LEFT, KEY_MOD_SHIFT, VIEWER_SEEK_BACK_FAR},
      {Key::LEFT, KEY_MOD_CTRL, VIEWER_SEEK_BACK},
      {Key::RIGHT, 0, VIEWER_SEEK_FORWARD},
      {Key::RIGHT, KEY_MOD_SHIFT | KEY_MOD_ALT, VIEWER_SEEK_FORWARD_FAR},
      {Key::PAGE_UP, 0, VIEWER_PREVIOUS_PART},
      {Key::PAGE_DOWN, KEY_MOD_SHIFT, VIEWER_NEXT_PART},
      {Key::HOME, 0, VIEWER_RESTART},
      {Key::TAB, 0, VIEWER_TOGGLE_OVERLAY},
      {Key::G, 0, VIEWER_TOGGLE_GENTLE},
      {Key::G, KEY_MOD_SHIFT, VIEWER_TOGGLE_GENTLE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ViewerKeyAction(c.key, c.modifiers), c.action) << int(c.key) << " mod " << c.modifiers;
  }
}

TEST(ViewerKeys, SeekKeysAddUpUntilTheShowLoopTakesTheRequest) {
  ViewerReset();
  struct Step {
    Key key;
    uint16_t modifiers;
    SeekKind kind;
    float seconds;  // the request after the key
  };
  const Step steps[] = {
      {Key::LEFT, 0, SEEK_BY, -1.0f},
      {Key::LEFT, 0, SEEK_BY, -2.0f},
      {Key::RIGHT, KEY_MOD_SHIFT, SEEK_BY, 3.0f},
      // A jump replaces the steps before it, and a step after a jump starts afresh.
      {Key::PAGE_DOWN, 0, SEEK_NEXT_PART, 0.0f},
      {Key::RIGHT, 0, SEEK_BY, 1.0f},
      {Key::PAGE_UP, 0, SEEK_PREVIOUS_PART, 0.0f},
      {Key::HOME, 0, SEEK_RESTART, 0.0f},
      {Key::LEFT, KEY_MOD_SHIFT, SEEK_BY, -5.0f},
  };
  for (const Step& step : steps) {
    ViewerHandleKey(step.key, step.modifiers);
    EXPECT_EQ(viewer.seek.kind, step.kind) << int(step.key);
    EXPECT_EQ(viewer.seek.seconds, step.seconds) << int(step.key);
  }
  EXPECT_FALSE(viewer.overlay);
  ViewerHandleKey(Key::TAB, 0);
  EXPECT_TRUE(viewer.overlay);
  ViewerHandleKey(Key::TAB, 0);
  EXPECT_FALSE(viewer.overlay);
  ViewerReset();
}

TEST_F(ViewerTest, F11AndAltEnterToggleFullScreenOncePerPress) {
  ASSERT_EQ(PresenterOpen("qvdemo", 64, 48, PresenterOptions{true, false}), 1);
  PresenterSetKeyHandler(ViewerHandleKey);
  const auto full = [] { return (SDL_GetWindowFlags(presenter.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
  struct Step {
    SDL_Event event;
    bool fullAfter;
  };
  const Step steps[] = {
      {KeyDown(SDLK_F11), true},
      {KeyDown(SDLK_F11, KMOD_NONE, 1), true},  // the key held down: no flicker
      {KeyDown(SDLK_RETURN), true},
      {KeyDown(SDLK_RETURN, KMOD_LALT), false},
      {KeyDown(SDLK_KP_ENTER, KMOD_RALT), true},
      {KeyDown(SDLK_F11), false},
  };
  EXPECT_FALSE(full());
  int n = 0;
  for (const Step& step : steps) {
    Push(step.event);
    PresenterPumpEvents();
    EXPECT_EQ(full(), step.fullAfter) << "step " << n++;
  }
  // Back in the window at its own size, and the picture is still shown.
  int w = 0, h = 0;
  SDL_GetWindowSize(presenter.window, &w, &h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  std::vector<uint32_t> white(64 * 48, 0xFFFFFFFF);
  EXPECT_EQ(PresenterPresent(white.data()), 1);
  EXPECT_EQ(WindowCentre(), 0xFFFFFFu);
}

TEST_F(ViewerTest, F12WritesTheNextShownFrame) {
  RecordingParts parts;
  ShowConfig config = WindowedShow(ShowClockSource::FIXED_STEP);
  std::vector<std::vector<uint32_t>> screens;
  config.onFrame = [&](int frame, float, const uint32_t* screen) {
    screens.emplace_back(screen, screen + WIDTH * SCREEN_HEIGHT);
    if (frame == 3) Push(KeyDown(SDLK_F12));
    return frame < 6;
  };
  testing::internal::CaptureStdout();
  ASSERT_EQ(RunShow(config), EXIT_NORMAL);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("qvdemo-0001.png"), std::string::npos) << said;
  // The key arrives while frame 3 is presented; the shot is of frame 4, the next one shown.
  std::vector<uint32_t> shot = ReadScreenshot(directory / "qvdemo-0001.png");
  ASSERT_EQ(shot.size(), size_t(WIDTH * SCREEN_HEIGHT));
  ASSERT_EQ(screens.size(), 7u);
  std::vector<uint32_t> expected = screens[4];
  for (uint32_t& p : expected) p |= 0xFF000000u;
  EXPECT_EQ(shot, expected);
  EXPECT_NE(screens[4], screens[3]);
  EXPECT_FALSE(fs::exists(directory / "qvdemo-0002.png"));
}

TEST_F(ViewerTest, TabShowsTheOverlayInThePresentedPictureOnlyNeverInFramesOrScreenshots) {
  RecordingParts parts;
  ShowConfig config = WindowedShow(ShowClockSource::FIXED_STEP);
  // Whether the window shows anything in the band above the frame (the picture fills the
  // 1024 x 768 window twice over, so the band is its top 128 rows).
  const auto bandHasInk = [] {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(presenter.renderer, &w, &h);
    const int rows = h * 64 / SCREEN_HEIGHT;
    std::vector<uint32_t> band(size_t(w) * size_t(rows));
    SDL_Rect area{0, 0, w, rows};
    SDL_RenderReadPixels(presenter.renderer, &area, SDL_PIXELFORMAT_ARGB8888, band.data(), w * 4);
    for (uint32_t p : band) {
      if ((p & 0xFFFFFFu) != 0) return true;
    }
    return false;
  };
  std::vector<bool> inkBefore;  // what the window showed when frame i was about to be presented
  std::vector<std::vector<uint32_t>> screens;
  config.onFrame = [&](int frame, float, const uint32_t* screen) {
    inkBefore.push_back(bandHasInk());
    screens.emplace_back(screen, screen + WIDTH * SCREEN_HEIGHT);
    if (frame == 1) Push(KeyDown(SDLK_TAB));
    if (frame == 3) Push(KeyDown(SDLK_F12));
    if (frame == 5) Push(KeyDown(SDLK_TAB));
    return frame < 8;
  };
  testing::internal::CaptureStdout();
  ASSERT_EQ(RunShow(config), EXIT_NORMAL);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(screens.size(), 9u);
  // Tab arrives while frame 1 is presented: frames 2 to 5 were presented with the overlay.
  const std::vector<bool> expectedInk = {false, false, false, true, true, true, true, false, false};
  EXPECT_EQ(inkBefore, expectedInk);
  // The screen buffer a recording receives never holds it: its bands stay black.
  for (const std::vector<uint32_t>& screen : screens) {
    for (int i = 0; i < WIDTH * 64; ++i) ASSERT_EQ(screen[size_t(i)], 0u) << i;
    for (int i = WIDTH * (64 + HEIGHT); i < WIDTH * SCREEN_HEIGHT; ++i) ASSERT_EQ(screen[size_t(i)], 0u) << i;
  }
  // Nor does a screenshot taken while it shows.
  std::vector<uint32_t> shot = ReadScreenshot(directory / "qvdemo-0001.png");
  std::vector<uint32_t> expected = screens[4];
  for (uint32_t& p : expected) p |= 0xFF000000u;
  EXPECT_EQ(shot, expected);
}

// Every turn of the show loop takes TURN seconds on a counter of the test's own, a paused turn
// longer (it runs the seeking history and shows the held picture again): the show clock moves on by
// one turn for each frame shown and by nothing for the turns spent paused, the first one included,
// also when Space is pressed while a late start catches up.
TEST_F(ViewerTest, SpacePausesTheShowClockAndResumesWithoutAJump) {
  constexpr double TURN = 0.02;
  constexpr double PAUSED_TURN = 0.05;
  constexpr int HOLD_TURNS = 6;
  constexpr size_t FRAMES = 10;
  const int64_t turnCounts = int64_t(TURN * double(CounterFrequency()));
  const int64_t pausedTurnCounts = int64_t(PAUSED_TURN * double(CounterFrequency()));
  struct Case {
    const char* what;
    float startSeconds;
    size_t pauseAfter;  // Space once this many frames were shown; 0: in the first turn of the catch-up
  } cases[] = {{"paused after six frames", 0.0f, 6}, {"paused while a late start catches up", 0.2f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingParts parts;
    ViewerReset();
    drawnFrames = 0;
    TestCounter counter;
    ShowConfig config = WindowedShow(ShowClockSource::REAL_TIME);
    config.startSeconds = c.startSeconds;
    struct Shown {
      float clock;
      int64_t count;
    };
    std::vector<Shown> shown;
    size_t shownBeforeHold = 0;
    int drawnAtPause = -1;
    uint32_t pausedPicture = 0;
    int turns = 0;
    int holds = 0;
    bool pictureStayed = true;
    config.onFrame = [&](int, float clock, const uint32_t*) {
      shown.push_back({clock, TestCounter::now});
      if (shown.size() == c.pauseAfter) Push(KeyDown(SDLK_SPACE));
      return shown.size() < FRAMES;
    };
    config.stopRequested = [&] {
      TestCounter::now += viewer.paused ? pausedTurnCounts : turnCounts;
      if (c.pauseAfter == 0 && turns++ == 0) Push(KeyDown(SDLK_SPACE));
      // Paused before the first frame shown, the catch-up goes on; the hold begins after it.
      if (!viewer.paused || shown.empty()) return false;
      if (drawnAtPause < 0) {
        drawnAtPause = drawnFrames;
        pausedPicture = WindowCentre();
        shownBeforeHold = shown.size();
      }
      pictureStayed = pictureStayed && WindowCentre() == pausedPicture && drawnFrames == drawnAtPause;
      if (++holds == HOLD_TURNS) Push(KeyDown(SDLK_SPACE));
      return false;
    };
    ASSERT_EQ(RunShow(config), EXIT_NORMAL);
    ASSERT_EQ(shown.size(), FRAMES);
    EXPECT_FALSE(viewer.paused);
    EXPECT_EQ(holds, HOLD_TURNS);
    EXPECT_TRUE(pictureStayed);
    ASSERT_GT(shownBeforeHold, 0u);
    EXPECT_EQ(shownBeforeHold, std::max<size_t>(c.pauseAfter, 1));
    // The pause lasted on the counter, and not on the show clock: every frame, the one after the
    // pause too, is one turn on from the one before.
    EXPECT_GE(shown[shownBeforeHold].count - shown[shownBeforeHold - 1].count, HOLD_TURNS * pausedTurnCounts);
    for (size_t i = 1; i < shown.size(); ++i) {
      EXPECT_NEAR(shown[i].clock - shown[i - 1].clock, TURN, 1e-5) << "frame " << i;
    }
  }
}

TEST_F(ViewerTest, QEndsTheShowBeforeTheNextFrame) {
  RecordingParts parts;
  ShowConfig config = WindowedShow(ShowClockSource::FIXED_STEP);
  int frames = 0;
  config.onFrame = [&](int frame, float, const uint32_t*) {
    ++frames;
    if (frame == 2) Push(KeyDown(SDLK_q));
    return frame < 100;
  };
  ASSERT_EQ(RunShow(config), EXIT_NORMAL);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(drawnFrames, 3);
}

// G switches gentle mode while the show plays: the frames shown come from its filter, and the
// window title says so, until G is pressed again.
TEST_F(ViewerTest, GSwitchesGentleModeWhileTheShowPlays) {
  RecordingParts parts;
  ShowConfig config = WindowedShow(ShowClockSource::FIXED_STEP);
  std::vector<bool> filtered;
  std::vector<std::string> titles;
  config.onFrame = [&](int frame, float, const uint32_t* screen) {
    filtered.push_back(screen != frameBufferState.screenBuffer);
    titles.push_back(SDL_GetWindowTitle(presenter.window));
    if (frame == 1 || frame == 4) Push(KeyDown(SDLK_g));
    return frame < 6;
  };
  ASSERT_EQ(RunShow(config), EXIT_NORMAL);
  // G arrives while frame 1 is presented and again while frame 4 is.
  EXPECT_EQ(filtered, (std::vector<bool>{false, false, true, true, true, false, false}));
  EXPECT_EQ(titles[3], "qvdemo - gentle");
  EXPECT_EQ(titles[6], "qvdemo");
  EXPECT_FALSE(gentle.on);
  // Started with it (--gentle), the first frame shown already comes from it.
  filtered.clear();
  config.gentle = true;
  config.onFrame = [&](int frame, float, const uint32_t* screen) {
    filtered.push_back(screen == gentle.picture.data());
    titles.push_back(SDL_GetWindowTitle(presenter.window));
    return frame < 1;
  };
  ASSERT_EQ(RunShow(config), EXIT_NORMAL);
  EXPECT_EQ(filtered, (std::vector<bool>{true, true}));
  EXPECT_EQ(titles.back(), "qvdemo - gentle");
  GentleReset();
}

TEST_F(ViewerTest, SeekKeysMoveTheShowToTheMomentTheyAskForAndAPausedShowStaysPaused) {
  RecordingParts parts;
  ShowConfig config = WindowedShow(ShowClockSource::FIXED_STEP);
  const float step = float(1.0 / config.fps);
  std::vector<float> clocks;
  std::vector<int> partsShown;
  float pausedClock = -1.0f;
  config.onFrame = [&](int frame, float clock, const uint32_t*) {
    clocks.push_back(clock);
    partsShown.push_back(timeline.currentPart);
    switch (frame) {
      case 2: Push(KeyDown(SDLK_RIGHT)); break;
      case 4: Push(KeyDown(SDLK_PAGEDOWN)); break;
      case 6: Push(KeyDown(SDLK_RIGHT, KMOD_LSHIFT)); Push(KeyDown(SDLK_RIGHT, KMOD_LSHIFT)); break;
      case 8: Push(KeyDown(SDLK_HOME)); break;
      case 10: Push(KeyDown(SDLK_LEFT)); break;
      case 12: Push(KeyDown(SDLK_SPACE)); Push(KeyDown(SDLK_PAGEDOWN)); break;
      default: break;
    }
    return frame < 14;
  };
  config.stopRequested = [&] {
    // The first turn held after the seek: the clock moved while the show stays paused.
    if (viewer.paused && viewer.seek.kind == SEEK_NONE && pausedClock < 0.0f) {
      pausedClock = timeline.showClock;
      Push(KeyDown(SDLK_SPACE));
    }
    return false;
  };
  ASSERT_EQ(RunShow(config), EXIT_NORMAL);
  ASSERT_EQ(clocks.size(), 15u);
  // Each seek lands on the first frame of the fixed-step run at or past its moment; the frame
  // shown next is one step on.
  const float tolerance = 1e-3f;
  EXPECT_NEAR(clocks[3], clocks[2] + 1.0f + step, step + tolerance);
  EXPECT_GE(clocks[3], clocks[2] + 1.0f + step - tolerance);
  EXPECT_NEAR(clocks[5], showSync.partStartTimes[1] + step, step + tolerance);  // the next part
  EXPECT_EQ(partsShown[5], 2);
  EXPECT_NEAR(clocks[7], clocks[6] + 10.0f + step, step + tolerance);  // two Shift+Right: 10 s
  EXPECT_FLOAT_EQ(clocks[9], 2 * step);  // Home: the first frame, then one more
  EXPECT_FLOAT_EQ(clocks[11], 2 * step);  // not before the beginning
  EXPECT_NEAR(pausedClock, showSync.partStartTimes[1], step + tolerance);
  EXPECT_FALSE(viewer.paused);
  EXPECT_NEAR(clocks[13], pausedClock + step, tolerance);
  EXPECT_EQ(partsShown[13], 2);
}
