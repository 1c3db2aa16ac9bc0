// The SDL presenter on SDL's off-screen video driver: scaling and bars, Escape, focus, close request,
// keys, the message when no display exists, and the converter for each of SDL's pixel formats.
#include "platform/presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "image/pixel_converter.h"
#include "platform/fit_picture.h"
#include "platform/sdl/sdl_presenter.h"
#include "tests/support/headless_sdl.h"
#include "tests/support/random_pixels.h"

namespace {

using testsupport::RandomPixels;

// The presenter on SDL's dummy video driver (no display needed).
class PresenterTest : public testsupport::HeadlessSdlTest {
 protected:
  // Opaque pixels whose colour varies with x, y and x^y, so a source pixel shown in the wrong
  // place is likely to differ from the expected one.
  static std::vector<uint32_t> Pattern(int width, int height) {
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = 0xFF000000u | uint32_t(x * 7) << 16 | uint32_t(y * 5) << 8 | uint32_t((x ^ y) & 0xFF);
    return pixels;
  }

  // The window's contents as ARGB.
  static std::vector<uint32_t> ReadWindow(int& width, int& height) {
    // Sets width and height to the renderer's output size and reads the whole output back as
    // ARGB8888, 4 bytes per pixel with no row padding.
    SDL_GetRendererOutputSize(presenter.renderer, &width, &height);
    std::vector<uint32_t> pixels(size_t(width) * height);
    EXPECT_EQ(SDL_RenderReadPixels(presenter.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4), 0)
        << SDL_GetError();
    return pixels;
  }

  // A failed ASSERT here returns only from this helper; the calling test continues, with the
  // failure already recorded.
  static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }
  // The event carries the open window's ID, so it can be built only after PresenterOpen has made
  // presenter.window.
  static SDL_Event WindowEvent(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = uint8_t(id);
    event.window.windowID = SDL_GetWindowID(presenter.window);
    return event;
  }
  // Fills both the scancode and the keycode that the current layout gives it, so the event looks
  // like a real press whichever of the two the presenter reads.
  static SDL_Event KeyDown(SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    return event;
  }
};

}  // namespace

TEST_F(PresenterTest, WindowShowsThePictureScaledWithNearestNeighbour) {
  const int width = 64, height = 48;
  // With these options the presenter opens a 1024 x 768 window; with the defaults it covers the
  // desktop (see FullScreenCoversTheDesktop).
  ASSERT_EQ(PresenterOpen("qvdemo", width, height, PresenterOptions{true, false}), 1);
  EXPECT_EQ(presenter.appActive, 1);
  EXPECT_NE(presenter.converter, nullptr);
  int w = 0, h = 0;
  SDL_GetWindowSize(presenter.window, &w, &h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  // The cursor is hidden over the window.
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

  std::vector<uint32_t> source = Pattern(width, height);
  ASSERT_EQ(PresenterPresent(source.data()), 1);
  std::vector<uint32_t> shown = ReadWindow(w, h);
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 768);
  // 64 x 48 fills 1024 x 768 at 16x: every window pixel is its source pixel, alpha aside.
  for (int y = 0; y < h; y += 5)
    for (int x = 0; x < w; x += 3)
      ASSERT_EQ(shown[size_t(y) * w + x] & 0xFFFFFF, source[size_t(y / 16) * width + x / 16] & 0xFFFFFF)
          << x << "," << y;
}

TEST_F(PresenterTest, ResizedWindowGetsBlackBars) {
  const int width = 64, height = 48;
  ASSERT_EQ(PresenterOpen("qvdemo", width, height, PresenterOptions{true, false}), 1);
  // Fit of 64 x 48 into 800 x 300: the height limits the scale to 6.25, giving a picture 400 x
  // 300, centred at x = (800 − 400) / 2 = 200.
  SDL_SetWindowSize(presenter.window, 800, 300);
  std::vector<uint32_t> source(size_t(width) * height, 0xFFFFFFFF);
  ASSERT_EQ(PresenterPresent(source.data()), 1);
  int w = 0, h = 0;
  std::vector<uint32_t> shown = ReadWindow(w, h);
  ASSERT_EQ(w, 800);
  ASSERT_EQ(h, 300);
  // 300 high at 4:3 is 400 wide, from x = 200 to 599.
  for (int x : {0, 199, 600, 799}) EXPECT_EQ(shown[150 * w + x] & 0xFFFFFF, 0u) << x;
  // The last white column is 599, because 200 + 400 − 1 = 599.
  for (int x : {200, 400, 599}) EXPECT_EQ(shown[150 * w + x] & 0xFFFFFF, 0xFFFFFFu) << x;
}

TEST_F(PresenterTest, EscapeIsReportedOncePerPress) {
  ASSERT_EQ(PresenterOpen("qvdemo", 32, 24, PresenterOptions{true, false}), 1);
  EXPECT_EQ(PresenterEscapePressed(), 0);
  Push(KeyDown(SDL_SCANCODE_SPACE));
  EXPECT_EQ(PresenterEscapePressed(), 0);
  // Pressed between two queries and already released: still seen once.
  Push(KeyDown(SDL_SCANCODE_ESCAPE));
  EXPECT_EQ(PresenterEscapePressed(), 1);
  // A reported press is used up: the next query without a new press answers 0.
  EXPECT_EQ(PresenterEscapePressed(), 0);
  // A press that arrives while a frame is being presented is kept for the next query.
  Push(KeyDown(SDL_SCANCODE_ESCAPE));
  std::vector<uint32_t> source(32 * 24, 0);
  // Presenting pumps events, and the Escape press it finds waits for the next query rather than
  // being lost.
  PresenterPresent(source.data());
  EXPECT_EQ(PresenterEscapePressed(), 1);
}

TEST_F(PresenterTest, InactiveWindowDrawsNothingButStillPumpsEvents) {
  const int width = 32, height = 24;
  ASSERT_EQ(PresenterOpen("qvdemo", width, height, PresenterOptions{true, false}), 1);
  std::vector<uint32_t> red(size_t(width) * height, 0xFFFF0000), blue(size_t(width) * height, 0xFF0000FF);
  // The red frame is drawn while the window is active, so it stays on screen after focus is lost.
  ASSERT_EQ(PresenterPresent(red.data()), 1);

  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  uint64_t start = SDL_GetTicks64();
  // Each present while inactive still returns 1 even though it draws nothing.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(PresenterPresent(blue.data()), 1);
  // Five presents at about 1 ms each should take at least 5 ms; the bound of 4 leaves room for the
  // timer's granularity.
  EXPECT_GE(SDL_GetTicks64() - start, 4u);  // about 1 ms of sleep per frame
  EXPECT_EQ(presenter.appActive, 0);
  int w = 0, h = 0;
  std::vector<uint32_t> shown = ReadWindow(w, h);
  // The centre pixel is still red, so none of the blue frames reached the window.
  EXPECT_EQ(shown[size_t(h / 2) * w + w / 2] & 0xFFFFFF, 0xFF0000u);

  // Escape and the return of the focus are still seen while inactive.
  Push(KeyDown(SDL_SCANCODE_ESCAPE));
  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  // The present that handles the regained focus draws again, which is why the centre pixel turns
  // blue below.
  EXPECT_EQ(PresenterPresent(blue.data()), 1);
  EXPECT_EQ(presenter.appActive, 1);
  EXPECT_EQ(PresenterEscapePressed(), 1);
  shown = ReadWindow(w, h);
  EXPECT_EQ(shown[size_t(h / 2) * w + w / 2] & 0xFFFFFF, 0x0000FFu);
}

TEST_F(PresenterTest, CloseRequestsAreReportedUntilThePresenterCloses) {
  ASSERT_EQ(PresenterOpen("qvdemo", 32, 24, PresenterOptions{true, false}), 1);
  std::vector<uint32_t> source(32 * 24, 0);
  EXPECT_FALSE(PresenterCloseRequested());
  // The window's close button, seen while a frame is presented.
  Push(WindowEvent(SDL_WINDOWEVENT_CLOSE));
  EXPECT_EQ(PresenterPresent(source.data()), 1);
  EXPECT_TRUE(PresenterCloseRequested());
  // Reading the request does not clear it; it stays set until PresenterClose resets it.
  EXPECT_TRUE(PresenterCloseRequested());
  PresenterClose();
  EXPECT_FALSE(PresenterCloseRequested());

  // The session's quit (also what SDL makes of Ctrl-C and SIGTERM), seen by the Escape query.
  ASSERT_EQ(PresenterOpen("qvdemo", 32, 24, PresenterOptions{true, false}), 1);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  // SDL_QUIT is not reported as Escape, but it does count as a close request.
  EXPECT_EQ(PresenterEscapePressed(), 0);
  EXPECT_TRUE(PresenterCloseRequested());
}

TEST(SdlKeys, MapToTheShowsKeysAndModifiers) {
  struct Case {
    SDL_Keycode sdl;
    Key key;
  };
  // Keypad Enter and keypad 1 to 4 map like their main keys; the other digits, keypad 5, F10, End
  // and Up all map to OTHER.
  const Case keys[] = {
      {SDLK_ESCAPE, Key::ESCAPE}, {SDLK_q, Key::Q},          {SDLK_SPACE, Key::SPACE},
      {SDLK_RETURN, Key::RETURN}, {SDLK_KP_ENTER, Key::RETURN}, {SDLK_F11, Key::F11},
      {SDLK_F12, Key::F12},       {SDLK_a, Key::OTHER},      {SDLK_F10, Key::OTHER},
      {SDLK_1, Key::DIGIT_1},     {SDLK_KP_1, Key::DIGIT_1}, {SDLK_2, Key::DIGIT_2},
      {SDLK_KP_2, Key::DIGIT_2},  {SDLK_3, Key::DIGIT_3},    {SDLK_KP_3, Key::DIGIT_3},
      {SDLK_4, Key::DIGIT_4},     {SDLK_KP_4, Key::DIGIT_4}, {SDLK_5, Key::OTHER},
      {SDLK_0, Key::OTHER},       {SDLK_KP_5, Key::OTHER},
      {SDLK_LEFT, Key::LEFT},     {SDLK_RIGHT, Key::RIGHT},  {SDLK_PAGEUP, Key::PAGE_UP},
      {SDLK_PAGEDOWN, Key::PAGE_DOWN}, {SDLK_HOME, Key::HOME}, {SDLK_TAB, Key::TAB}, {SDLK_g, Key::G},
      {SDLK_END, Key::OTHER},     {SDLK_UP, Key::OTHER},     {SDLK_KP_5, Key::OTHER},
  };
  for (const Case& c : keys) EXPECT_EQ(KeyFromSdl(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
  struct ModifierCase {
    uint16_t sdl;
    uint16_t modifiers;
  };
  // Left and right variants map to one flag each, and Num Lock and Caps Lock bits are dropped.
  const ModifierCase modifiers[] = {
      {KMOD_NONE, 0},
      {KMOD_LALT, KEY_MOD_ALT},
      {KMOD_RALT | KMOD_NUM, KEY_MOD_ALT},  // lock keys are no modifiers
      {KMOD_LCTRL, KEY_MOD_CTRL},
      {KMOD_RSHIFT | KMOD_CAPS, KEY_MOD_SHIFT},
      {KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT, KEY_MOD_SHIFT | KEY_MOD_CTRL | KEY_MOD_ALT},
  };
  for (const ModifierCase& c : modifiers) EXPECT_EQ(ModifiersFromSdl(c.sdl), c.modifiers) << c.sdl;
}

TEST_F(PresenterTest, KeyPressesReachTheKeyHandlerOnceEach) {
  // The vector is static so the captureless lambda below can reach it; clear() empties what an
  // earlier run may have left in it.
  static std::vector<Key> seen;
  seen.clear();
  PresenterSetKeyHandler([](Key key, uint16_t) { seen.push_back(key); });
  ASSERT_EQ(PresenterOpen("qvdemo", 32, 24, PresenterOptions{true, false}), 1);
  Push(KeyDown(SDL_SCANCODE_F12));
  SDL_Event held = KeyDown(SDL_SCANCODE_F12);
  // SDL marks auto-repeat events with a nonzero repeat field, and these must not reach the handler
  // again.
  held.key.repeat = 1;  // a held key acts once
  Push(held);
  Push(KeyDown(SDL_SCANCODE_SPACE));
  // Handlers are called from the event pump, so nothing reaches seen until this call.
  PresenterPumpEvents();
  // The handler is removed before the checks so later tests do not append to this vector.
  PresenterSetKeyHandler(nullptr);
  EXPECT_EQ(seen, (std::vector<Key>{Key::F12, Key::SPACE}));
}

TEST_F(PresenterTest, FullScreenCoversTheDesktop) {
  // Default options open full screen at the desktop's size, so the renderer's output must equal
  // display 0's desktop mode.
  ASSERT_EQ(PresenterOpen("qvdemo", 64, 48), 1);
  EXPECT_NE(SDL_GetWindowFlags(presenter.window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  SDL_DisplayMode desktop;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(presenter.renderer, &w, &h);
  EXPECT_EQ(w, desktop.w);
  EXPECT_EQ(h, desktop.h);
}

TEST_F(PresenterTest, CloseRestoresTheInitialState) {
  ASSERT_EQ(PresenterOpen("qvdemo", 32, 24, PresenterOptions{true, false}), 1);
  PresenterClose();
  EXPECT_EQ(presenter.window, nullptr);
  EXPECT_EQ(presenter.texture, nullptr);
  EXPECT_EQ(presenter.appActive, 0);
  EXPECT_FALSE(presenter.videoStarted);
  // Closing also shuts down SDL's video subsystem, which is what lets the next PresenterOpen start
  // it afresh.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  // And it opens again.
  ASSERT_EQ(PresenterOpen("qvdemo", 32, 24, PresenterOptions{true, false}), 1);
}

TEST_F(PresenterTest, NoDisplayExplainsItselfOnStandardError) {
  videoDriver.Set("no-such-driver");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PresenterOpen("qvdemo", 32, 24), 0);
  std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("no display"), std::string::npos) << message;
  EXPECT_NE(message.find("--record FILE"), std::string::npos) << message;
  // The explanation is exactly one line, naming the missing display and the --record FILE option.
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  EXPECT_EQ(presenter.window, nullptr);
}

TEST_F(PresenterTest, DriversThatDrawNowhereCountAsNoDisplay) {
  // With no display reachable SDL would fall back to its off-screen driver and play unseen.
  videoDriver.Set(nullptr);
  testsupport::ScopedEnv noX("DISPLAY", nullptr), noWayland("WAYLAND_DISPLAY", nullptr);
  testing::internal::CaptureStderr();
  int opened = PresenterOpen("qvdemo", 32, 24);
  std::string message = testing::internal::GetCapturedStderr();
  // The driver name is read before PresenterClose, while video is still initialised;
  // SDL_GetCurrentVideoDriver returns NULL otherwise, which cannot build a std::string.
  std::string driver = opened != 0 ? SDL_GetCurrentVideoDriver() : "";
  PresenterClose();
  // Only SDL's off-screen and dummy drivers count as no display; opening through any other driver
  // means a display exists, and the test is skipped.
  if (opened != 0 && driver != "offscreen" && driver != "dummy") {
    GTEST_SKIP() << "a real display is reachable through " << driver;
  }
  EXPECT_EQ(opened, 0) << driver;
  EXPECT_NE(message.find("no display could be opened"), std::string::npos) << message;
}

TEST_F(PresenterTest, ScalingOptionsShapeThePicture) {
  // Columns of black and white, one source pixel wide.
  const int width = 64, height = 48;
  std::vector<uint32_t> stripes(size_t(width) * height);
  // The width of 64 is even, so every row starts black and source column x is black exactly when x
  // is even.
  for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = i % 2 == 0 ? 0xFF000000u : 0xFFFFFFFFu;
  struct Case {
    bool integerScale, linearFilter;
    PresentRect picture;  // where the picture lands in a 1000 x 740 window
    bool greys;           // scaled pixels between black and white appear
  };
  // For 1000 x 740 the height limits the scale: 740 · 4/3 = 986 wide, with x = (1000 − 986) / 2 =
  // 7. The largest whole multiple is 15 (16 would need 768 rows), giving 960 x 720 at (20, 10).
  const Case cases[] = {
      {false, false, {7, 0, 986, 740}, false},
      {true, false, {20, 10, 960, 720}, false},  // 15x
      {true, true, {20, 10, 960, 720}, true},
  };
  for (const Case& c : cases) {
    PresenterOptions options{true, false};
    options.integerScale = c.integerScale;
    options.linearFilter = c.linearFilter;
    ASSERT_EQ(PresenterOpen("qvdemo", width, height, options), 1);
    SDL_SetWindowSize(presenter.window, 1000, 740);
    ASSERT_EQ(PresenterPresent(stripes.data()), 1);
    int w = 0, h = 0;
    std::vector<uint32_t> shown = ReadWindow(w, h);
    ASSERT_EQ(w, 1000);
    ASSERT_EQ(h, 740);
    // The middle row of the picture, clear of any bar above or below it.
    const int row = c.picture.y + c.picture.h / 2;
    // Black bars outside the picture; white columns inside it.
    if (c.picture.x > 0) {
      EXPECT_EQ(shown[size_t(row) * w + c.picture.x - 1] & 0xFFFFFF, 0u) << c.integerScale;
    }
    if (c.picture.y > 0) {
      EXPECT_EQ(shown[size_t(c.picture.y - 1) * w + w / 2] & 0xFFFFFF, 0u) << c.integerScale;
    }
    bool white = false, grey = false;
    for (int x = c.picture.x; x < c.picture.x + c.picture.w; ++x) {
      const uint32_t p = shown[size_t(row) * w + x] & 0xFFFFFF;
      white = white || p == 0xFFFFFF;
      // Grey can appear only when the filter blends a black source column with a white one;
      // nearest-neighbour scaling copies one or the other.
      grey = grey || (p != 0 && p != 0xFFFFFF);
    }
    EXPECT_TRUE(white) << c.integerScale << c.linearFilter;
    EXPECT_EQ(grey, c.greys) << c.integerScale << c.linearFilter;
    if (c.integerScale && !c.linearFilter) {
      // Every source column is exactly 15 window columns wide.
      for (int x = c.picture.x; x < c.picture.x + c.picture.w; ++x) {
        // Offset 0 to 14 from the picture's left edge is source column 0 (black), 15 to 29 is
        // column 1 (white), and so on.
        const uint32_t expected = ((x - c.picture.x) / 15) % 2 == 0 ? 0u : 0xFFFFFFu;
        ASSERT_EQ(shown[size_t(row) * w + x] & 0xFFFFFF, expected) << x;
      }
    }
    // Closed on each pass so that the next case opens with its own options.
    PresenterClose();
  }
}

// SDL's own converter truncates channels the same way; every layout SDL names must agree, and the
// presenter must find the converter for each of SDL's names.
TEST(ConverterForSdlFormat, AgreesWithSdlConversion) {
  const uint32_t formats[] = {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_XBGR8888, SDL_PIXELFORMAT_RGB24,
                              SDL_PIXELFORMAT_BGR24,    SDL_PIXELFORMAT_RGB565,   SDL_PIXELFORMAT_BGR565,
                              SDL_PIXELFORMAT_XRGB1555, SDL_PIXELFORMAT_XBGR1555};
  // An odd width of 37 gives rows of 3- and 2-byte formats that are not a multiple of 4 bytes,
  // with pitch set to exactly width · bytes for both buffers.
  const int width = 37, height = 3;
  std::vector<uint32_t> source = RandomPixels(size_t(width) * height, 7);
  for (uint32_t format : formats) {
    PixelConverter converter = ConverterForSdlFormat(format);
    ASSERT_NE(converter, nullptr) << SDL_GetPixelFormatName(format);
    int bytes = SDL_BYTESPERPIXEL(format);
    int pitch = width * bytes;
    std::vector<uint8_t> ours(size_t(pitch) * height), sdl(size_t(pitch) * height);
    ConvertRows(converter, source.data(), width, height, ours.data(), pitch);
    ASSERT_EQ(SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, source.data(), width * 4, format,
                                sdl.data(), pitch),
              0)
        << SDL_GetError();
    // The two buffers must match byte for byte, padding included, since both use the same tight
    // pitch.
    EXPECT_EQ(ours, sdl) << SDL_GetPixelFormatName(format);
  }
}
