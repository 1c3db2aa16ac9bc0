// The show's start-up order, frame loop and shutdown.
#include "app/show.h"

#include "image/image.h"
#include "parts/parts.h"
#include "render/render_state.h"
#include "scene/xml_scene.h"
#include "base/data_archive.h"
#include "base/fatal.h"
#include "base/frame_timer.h"
#include "platform/music.h"
#include "app/part_dispatch.h"
#include "app/timeline.h"
#include "app/viewer_controls.h"

namespace {

enum class ShowEnd { OVER, STOPPED };  // past its last moment, or ended by the viewer

bool StopBeforeFrame(const ShowConfig& config) {
  if (config.present && (PresenterEscapePressed() != 0 || PresenterCloseRequested())) return true;
  if (viewer.quitRequested) return true;
  return config.stopRequested && config.stopRequested();
}

// The frames of a late start's catch-up always take the fixed step.
void AdvanceClock(const ShowConfig& config, bool catchingUp) {
  if (catchingUp || config.clock == ShowClockSource::FIXED_STEP) {
    frameTimer.TickFixed(config.fps);
  } else {
    frameTimer.Tick();
  }
  timeline.showClock += frameTimer.timeStep;
}

// The music and the real frame timer start together, from the moment the show clock is at.
void GoLive() {
  if (timeline.showClock > 0.0f) MusicSeek(timeline.showClock);
  MusicPlay();
  frameTimer.Start();
}

// One round of the show: start-up, the frame loop from startSeconds, shutdown.
ShowEnd PlayShow(const ShowConfig& config, float startSeconds) {
  TimelineReset();
  FrameTimerReset();
  FrameBufferInit();
  RendererInit();
  FrameBufferClear();
  // Without the archive the files are still found on disk.
  dataArchive.Open("do0z.avi");
  PartsReset();
  XmlLoaderReset();
  for (int part = 1; part <= PART_COUNT; ++part) PartSetup(part);
  EnableCap(CAP_TEXTURE);
  EnableCap(CAP_RESERVED);
  // Everything is loaded before the music starts; the music keeps its bytes for the whole run.
  MusicSetAudioEnabled(config.audio);
  MusicStart(dataArchive.Read("qv2.wav"));
  bool live = startSeconds <= 0.0f;
  if (live) GoLive();

  ShowEnd end = ShowEnd::STOPPED;
  for (int frame = 0; !StopBeforeFrame(config);) {
    if (live && viewer.paused) {
      ViewerHold(frameBufferState.screenBuffer, config.present);
      continue;
    }
    ViewerEndHold();
    AdvanceClock(config, !live);
    UpdateCues();
    FrameBufferClear();
    PartFrame(timeline.currentPart);
    // The frame that takes the clock past the end is drawn but never shown.
    if (timeline.showClock > SHOW_LENGTH) {
      end = ShowEnd::OVER;
      break;
    }
    const int index = frame++;
    if (!live) {
      if (timeline.showClock < startSeconds) continue;
      // The first frame at or past the start moment is the first one shown.
      live = true;
      GoLive();
    }
    if (config.onFrame && !config.onFrame(index, timeline.showClock, frameBufferState.screenBuffer)) break;
    ViewerFrameShown(frameBufferState.screenBuffer);
    if (config.present) PresenterPresent(frameBufferState.screenBuffer);
  }

  MusicStop();
  RendererShutdown();
  FrameBufferRelease();
  DataArchiveReset();
  return end;
}

}  // namespace

int RunShow(const ShowConfig& config) {
  TimelineReset();
  FrameTimerReset();
  ViewerReset();
  viewer.showFps = config.showFps;

  if (config.present && PresenterOpen("qvdemo", WIDTH, SCREEN_HEIGHT, config.presenterOptions) == 0) {
    return EXIT_NO_DISPLAY;
  }
  if (config.present) PresenterSetKeyHandler(config.keyHandler != nullptr ? config.keyHandler : ViewerHandleKey);
  float start = config.startSeconds;
  while (PlayShow(config, start) == ShowEnd::OVER && config.loop) start = 0.0f;
  // The display goes back to the desktop's own state at a normal end as well.
  if (config.present) {
    PresenterClose();
    PresenterSetKeyHandler(nullptr);
  }
  return EXIT_NORMAL;
}
