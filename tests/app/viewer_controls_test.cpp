// The viewer's keys through the real event path: key table, full-screen toggle, and the show loop
// on SDL's dummy video driver taking screenshots, pausing and resuming, and ending on Q.
#include "app/viewer_controls.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "image/image.h"
#include "base/fatal.h"
#include "platform/presenter.h"
#include "platform/sdl/sdl_presenter.h"
#include "capture/screenshot.h"
#include "app/show.h"
#include "tests/app/recording_parts.h"
#include "tests/support/headless_sdl.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

// Part 1 draws a picture that changes every frame, alpha bits included.
int drawnFrames = 0;
void DrawPattern() {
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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ViewerKeyAction(c.key, c.modifiers), c.action) << int(c.key) << " mod " << c.modifiers;
  }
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

TEST_F(ViewerTest, SpacePausesTheShowClockAndResumesWithoutAJump) {
  RecordingParts parts;
  ShowConfig config = WindowedShow(ShowClockSource::REAL_TIME);
  constexpr double PAUSE_SECONDS = 0.4;
  struct Shown {
    float clock;
    Clock::time_point when;
  };
  std::vector<Shown> shown;
  int drawnAtPause = -1;
  uint32_t pausedPicture = 0;
  int holds = 0;
  bool pictureStayed = true;
  bool resumed = false;
  config.onFrame = [&](int frame, float clock, const uint32_t*) {
    shown.push_back({clock, Clock::now()});
    if (frame == 5) Push(KeyDown(SDLK_SPACE));
    return frame < 10;
  };
  config.stopRequested = [&] {
    if (!viewer.paused) return false;
    if (drawnAtPause < 0) {
      drawnAtPause = drawnFrames;
      pausedPicture = WindowCentre();
    }
    ++holds;
    pictureStayed = pictureStayed && WindowCentre() == pausedPicture && drawnFrames == drawnAtPause;
    if (!resumed && Clock::now() - shown.back().when >= std::chrono::duration<double>(PAUSE_SECONDS)) {
      Push(KeyDown(SDLK_SPACE));
      resumed = true;
    }
    return false;
  };
  ASSERT_EQ(RunShow(config), EXIT_NORMAL);
  ASSERT_EQ(shown.size(), 11u);
  EXPECT_TRUE(resumed);
  EXPECT_GT(holds, 3);
  EXPECT_TRUE(pictureStayed);
  // The pause lasted in real time but not on the show clock: the first frame after it advanced by
  // about one frame's real time, as did the frames around it.
  const double wallGap = std::chrono::duration<double>(shown[6].when - shown[5].when).count();
  EXPECT_GE(wallGap, PAUSE_SECONDS);
  EXPECT_LT(shown[6].clock - shown[5].clock, 0.1f);
  EXPECT_GT(shown[6].clock, shown[5].clock);
  const double wallTotal = std::chrono::duration<double>(shown[10].when - shown[0].when).count();
  EXPECT_LT(double(shown[10].clock - shown[0].clock), wallTotal - PAUSE_SECONDS + 0.05);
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
