// The show's start-up order, frame loop and shutdown.
#include "app/show.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "image/image.h"
#include "parts/parts.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "scene/xml_scene.h"
#include "base/data_archive.h"
#include "base/fatal.h"
#include "base/frame_timer.h"
#include "platform/music.h"
#include "app/gentle.h"
#include "app/music_file.h"
#include "app/overlay.h"
#include "app/part_dispatch.h"
#include "app/picture_off.h"
#include "app/reload.h"
#include "app/scrub.h"
#include "app/startup_timing.h"
#include "app/timeline.h"
#include "app/viewer_controls.h"

namespace {

enum class ShowEnd { OVER, STOPPED };  // past its last moment, or ended by the viewer

// Real time the seeking history may take while the show is paused, per turn of the hold.
constexpr double HOLD_HISTORY_SECONDS = 0.010;
// While the show waits for the display, the history may take this share of a frame's time, and
// at most the seconds after it.
constexpr double IDLE_HISTORY_SHARE = 0.4;
constexpr double IDLE_HISTORY_SECONDS = 0.006;
// The step of a frame while the show clock waits for the music to catch up (ShowClockSource::MUSIC).
constexpr float MUSIC_WAIT_STEP = 1.0e-4f;

bool StopBeforeFrame(const ShowConfig& config) {
  if (config.present && (PresenterEscapePressed() != 0 || PresenterCloseRequested())) return true;
  if (viewer.quitRequested) return true;
  return config.stopRequested && config.stopRequested();
}

// The frames of a late start's catch-up always take the fixed step.
void AdvanceClock(const ShowConfig& config, bool catchingUp) {
  if (catchingUp || config.clock == ShowClockSource::FIXED_STEP) {
    frameTimer.TickFixed(config.fps);
    return;
  }
  frameTimer.Tick();
  if (config.clock == ShowClockSource::MUSIC) {
    // The step that brings the show clock to the music's position; while the music stands (its
    // position has not moved on since the last frame) the show waits for it with a tiny step.
    const double position = MusicPosition();
    if (position >= 0.0) frameTimer.timeStep = std::max(float(position) - timeline.showClock, MUSIC_WAIT_STEP);
  }
}

// The music and the real frame timer start together, from the moment the show clock is at.
void GoLive() {
  if (timeline.showClock > 0.0f) MusicSeek(timeline.showClock);
  MusicPlay();
  frameTimer.Start();
  // A pause asked for during a late start's catch-up stands the clock from here.
  ViewerSeekDone();
}

// After the show was put at another moment (a seek, a reload): the music follows, and the real
// frame timer goes on from there.
void AfterJump() {
  MusicSeek(timeline.showClock);
  frameTimer.Start();
  ViewerSeekDone();
}

// Carries out the viewer's seek: the show is put at the frame of the fixed-step run the request
// lands on.
void CarryOutSeek() {
  const SeekRequest request = viewer.seek;
  viewer.seek = SeekRequest{};
  const float target = SeekTarget(request, timeline.showClock, timeline.currentPart);
  if (target >= 0.0f && ScrubSeek(target)) {
    AfterJump();
    GentleStartAfresh(false);
  }
}

// What the presenter shows: the screen, or a copy of it with the overlay.
const uint32_t* Presented(const uint32_t* screen) {
  return viewer.overlay ? ComposeOverlay(screen) : screen;
}

// Only the time the presenter would spend waiting for the display goes to the history.
double IdleSeconds(const ShowConfig& config) {
  if (!config.presenterOptions.vsync) return 0.0;
  return std::min(IDLE_HISTORY_SECONDS, double(frameTimer.timeStep) * IDLE_HISTORY_SHARE);
}

// The round of the show in progress: where the frame loop is between two steps.
struct ShowRound {
  const ShowConfig* config = nullptr;
  float startSeconds = 0.0f;
  bool seeking = false;  // a viewer can seek; recordings, benchmarks and tests keep no history
  bool live = false;     // past a late start's catch-up: the music plays and frames are shown
  int frame = 0;         // index of the next frame
  ShowEnd end = ShowEnd::STOPPED;
};
ShowRound showRound;

// One round of the show: start-up, the frame loop from startSeconds, shutdown.
ShowEnd PlayShow(const ShowConfig& config, float startSeconds) {
  ShowBegin(config, startSeconds);
  while (ShowStep()) {
  }
  return ShowFinish() ? ShowEnd::OVER : ShowEnd::STOPPED;
}

}  // namespace

void ShowBegin(const ShowConfig& config, float startSeconds) {
  showRound = ShowRound{};
  showRound.config = &config;
  showRound.startSeconds = startSeconds;
  if (!config.setUpDone) {
    SetUpShow();
    // Everything is loaded before the music starts; the music keeps its bytes for the whole run.
    MusicSetAudioEnabled(config.audio);
    MusicStart(ReadMusicFile());
    NoteStartupStage("music read and started");
  }
  showRound.seeking = config.present;
  if (showRound.seeking) ScrubBegin(config.fps);
  showRound.live = startSeconds <= 0.0f;
  if (showRound.live) GoLive();
  // The show rises from the black screen it starts on; a late start shows its first frame as it is.
  GentleStartAfresh(showRound.live);
}

bool ShowStep() {
  const ShowConfig& config = *showRound.config;
  if (StopBeforeFrame(config)) {
    showRound.end = ShowEnd::STOPPED;
    return false;
  }
  const bool live = showRound.live;
  const bool seeking = showRound.seeking;
  if (live && seeking && viewer.seek.kind != SEEK_NONE) CarryOutSeek();
  if (live && seeking && config.watch && WatchPoll(double(ReadCounter()) / double(CounterFrequency()))) {
    AfterJump();
  }
  if (live && viewer.paused) {
    if (seeking) ScrubAdvance(HOLD_HISTORY_SECONDS);
    const uint32_t* screen = GentleHeld(frameBufferState.screenBuffer);
    ViewerHold(screen, config.present ? Presented(screen) : nullptr);
    return true;
  }
  const int64_t frameStart = ReadCounter();
  AdvanceClock(config, !live);
  {
    // A frame of a late start's catch-up that stays unshown is run without its picture; the
    // clock sum is the one RunShowFrame makes.
    std::optional<PictureOff> noPicture;
    if (!live && timeline.showClock + frameTimer.timeStep < showRound.startSeconds) noPicture.emplace();
    RunShowFrame();
    if (noPicture) NoteStartupStage("catch-up without pictures");
  }
  // The frame that takes the clock past the end is drawn but never shown.
  if (timeline.showClock > SHOW_LENGTH) {
    showRound.end = ShowEnd::OVER;
    return false;
  }
  const int index = showRound.frame++;
  if (!live) {
    if (seeking) ScrubNoteFrame(index + 1);
    if (timeline.showClock < showRound.startSeconds) return true;
    // The first frame at or past the start moment is the first one shown.
    showRound.live = true;
    GoLive();
  }
  NoteFirstFrameDrawn();
  const uint32_t* shown = GentleFrame(frameBufferState.screenBuffer, frameTimer.timeStep);
  NoteFrameTime(double(ReadCounter() - frameStart) / double(CounterFrequency()));
  if (config.onFrame && !config.onFrame(index, timeline.showClock, shown)) {
    showRound.end = ShowEnd::STOPPED;
    return false;
  }
  ViewerFrameShown(shown);
  if (config.present) PresenterPresent(Presented(shown));
  if (seeking) ScrubAdvance(IdleSeconds(config));
  return true;
}

bool ShowFinish() {
  MusicStop();
  ScrubReset();
  ShutDownShow();
  const bool over = showRound.end == ShowEnd::OVER;
  showRound = ShowRound{};
  return over;
}

int RunShow(const ShowConfig& config) {
  TimelineReset();
  FrameTimerReset();
  ViewerReset();
  OverlayReset();
  GentleReset();
  viewer.showFps = config.showFps;
  GentleSetOn(config.gentle);

  if (config.present && PresenterOpen("qvdemo", WIDTH, SCREEN_HEIGHT, config.presenterOptions) == 0) {
    return EXIT_NO_DISPLAY;
  }
  if (config.present) NoteStartupStage("window opened");
  if (config.present) PresenterSetKeyHandler(config.keyHandler != nullptr ? config.keyHandler : ViewerHandleKey);
  if (config.present && config.gentle) ViewerSetTitle(-1.0);
  std::string error;
  if (config.present && config.watch && !WatchBegin(error)) {
    std::fprintf(stderr, "qvdemo: --watch: %s; the show plays without it\n", error.c_str());
  }
  float start = config.startSeconds;
  while (PlayShow(config, start) == ShowEnd::OVER && config.loop) start = 0.0f;
  WatchEnd();
  // The display goes back to the desktop's own state at a normal end as well.
  if (config.present) {
    PresenterClose();
    PresenterSetKeyHandler(nullptr);
  }
  return EXIT_NORMAL;
}
