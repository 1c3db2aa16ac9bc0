// The viewer's keys: full screen, screenshot, pause, quit, seeking and the overlay, and the frame-rate
// title.
#include "app/viewer_controls.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/gentle.h"
#include "base/frame_timer.h"
#include "platform/music.h"
#include "platform/presenter.h"
#include "capture/screenshot.h"

ViewerState viewer;

namespace {

#ifndef __EMSCRIPTEN__
// How long one turn of the paused loop waits: the picture is shown again about 60 times a second.
constexpr auto HOLD_WAIT = std::chrono::milliseconds(15);
#endif

void ShowFramesPerSecond() {
  const int64_t now = ReadCounter();
  if (viewer.fpsFrames == 0) {
    viewer.fpsStartCount = now;
  }
  ++viewer.fpsFrames;
  const double seconds = double(now - viewer.fpsStartCount) / double(CounterFrequency());
  if (seconds < 1.0) return;
  // The frames between the first and the last counted one span `seconds`.
  ViewerSetTitle(double(viewer.fpsFrames - 1) / seconds);
  viewer.fpsFrames = 1;
  viewer.fpsStartCount = now;
}

void TakeRequestedScreenshot(const uint32_t* screen) {
  if (!viewer.screenshotRequested || screen == nullptr) return;
  viewer.screenshotRequested = false;
  SaveScreenshot(screen);
}

}  // namespace

void ViewerReset() { viewer = ViewerState{}; }

void ViewerSetTitle(double fps) {
  char title[64];
  std::snprintf(title, sizeof title, "qvdemo%s", gentle.on ? " - gentle" : "");
  if (fps >= 0.0) std::snprintf(title + std::strlen(title), sizeof title - std::strlen(title), " - %.1f fps", fps);
  PresenterSetTitle(title);
}

ViewerAction ViewerKeyAction(Key key, uint16_t modifiers) {
  switch (key) {
    case Key::Q: return VIEWER_QUIT;
    case Key::F11: return VIEWER_TOGGLE_FULLSCREEN;
    case Key::RETURN: return (modifiers & KEY_MOD_ALT) != 0 ? VIEWER_TOGGLE_FULLSCREEN : VIEWER_NONE;
    case Key::F12: return VIEWER_SCREENSHOT;
    case Key::SPACE: return VIEWER_TOGGLE_PAUSE;
    case Key::LEFT: return (modifiers & KEY_MOD_SHIFT) != 0 ? VIEWER_SEEK_BACK_FAR : VIEWER_SEEK_BACK;
    case Key::RIGHT: return (modifiers & KEY_MOD_SHIFT) != 0 ? VIEWER_SEEK_FORWARD_FAR : VIEWER_SEEK_FORWARD;
    case Key::PAGE_UP: return VIEWER_PREVIOUS_PART;
    case Key::PAGE_DOWN: return VIEWER_NEXT_PART;
    case Key::HOME: return VIEWER_RESTART;
    case Key::TAB: return VIEWER_TOGGLE_OVERLAY;
    case Key::G: return VIEWER_TOGGLE_GENTLE;
    default: return VIEWER_NONE;
  }
}

namespace {

void RequestStep(float seconds) {
  if (viewer.seek.kind != SEEK_BY) viewer.seek = SeekRequest{SEEK_BY, 0.0f};
  viewer.seek.seconds += seconds;
}

}  // namespace

void ViewerHandleKey(Key key, uint16_t modifiers) {
  switch (ViewerKeyAction(key, modifiers)) {
    case VIEWER_QUIT: viewer.quitRequested = true; break;
    case VIEWER_TOGGLE_FULLSCREEN: PresenterToggleFullscreen(); break;
    case VIEWER_SCREENSHOT: viewer.screenshotRequested = true; break;
    case VIEWER_TOGGLE_PAUSE: ViewerSetPaused(!viewer.paused); break;
    case VIEWER_SEEK_BACK: RequestStep(-SEEK_STEP); break;
    case VIEWER_SEEK_BACK_FAR: RequestStep(-SEEK_FAR_STEP); break;
    case VIEWER_SEEK_FORWARD: RequestStep(SEEK_STEP); break;
    case VIEWER_SEEK_FORWARD_FAR: RequestStep(SEEK_FAR_STEP); break;
    case VIEWER_PREVIOUS_PART: viewer.seek = SeekRequest{SEEK_PREVIOUS_PART, 0.0f}; break;
    case VIEWER_NEXT_PART: viewer.seek = SeekRequest{SEEK_NEXT_PART, 0.0f}; break;
    case VIEWER_RESTART: viewer.seek = SeekRequest{SEEK_RESTART, 0.0f}; break;
    case VIEWER_TOGGLE_OVERLAY: viewer.overlay = !viewer.overlay; break;
    case VIEWER_TOGGLE_GENTLE:
      GentleSetOn(!gentle.on);
      ViewerSetTitle(-1.0);
      viewer.fpsFrames = 0;  // the title's frame rate starts afresh
      break;
    case VIEWER_NONE: break;
  }
}

void ViewerSetPaused(bool paused) {
  // The show clock stands from the moment the pause is asked for to the moment the resume is, so
  // that nothing the show loop does in between (the seeking history, the held picture shown again)
  // counts as show time.
  if (paused && !viewer.holding) {
    viewer.holding = true;
    viewer.holdStartCount = ReadCounter();
  } else if (!paused && viewer.holding) {
    viewer.holding = false;
    frameTimer.startCount += ReadCounter() - viewer.holdStartCount;
  }
  viewer.paused = paused;
  if (paused) {
    MusicPause();
  } else {
    MusicResume();
  }
}

void ViewerFrameShown(const uint32_t* screen) {
  TakeRequestedScreenshot(screen);
  if (viewer.showFps) ShowFramesPerSecond();
}

void ViewerHold(const uint32_t* screen, const uint32_t* presented) {
  TakeRequestedScreenshot(screen);
  // The frame rate starts afresh after the pause.
  viewer.fpsFrames = 0;
  if (presented != nullptr) PresenterPresent(presented);
#ifndef __EMSCRIPTEN__
  // In a browser the page waits for the next animation frame between two turns instead.
  std::this_thread::sleep_for(HOLD_WAIT);
#endif
}

void ViewerSeekDone() {
  if (viewer.holding) viewer.holdStartCount = ReadCounter();
}
