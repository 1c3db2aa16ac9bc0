// The show's start-up order, frame loop and shutdown.
#include "shell/show.h"

#include "image/image.h"
#include "parts/parts.h"
#include "render/render_state.h"
#include "scene/xml_scene.h"
#include "shell/data_archive.h"
#include "shell/fatal.h"
#include "shell/frame_timer.h"
#include "shell/music.h"
#include "shell/part_dispatch.h"
#include "shell/timeline.h"

namespace {

bool StopBeforeFrame(const ShowConfig& config) {
  if (config.present && PresenterEscapePressed() != 0) return true;
  return config.stopRequested && config.stopRequested();
}

void AdvanceClock(const ShowConfig& config) {
  if (config.clock == ShowClockSource::FIXED_STEP) {
    frameTimer.TickFixed(config.fps);
  } else {
    frameTimer.Tick();
  }
  timeline.showClock += frameTimer.timeStep;
}

}  // namespace

int RunShow(const ShowConfig& config) {
  TimelineReset();
  FrameTimerReset();

  if (config.present && PresenterOpen("qvdemo", WIDTH, SCREEN_HEIGHT, config.presenterOptions) == 0) {
    return EXIT_NO_DISPLAY;
  }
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
  MusicPlay();
  frameTimer.Start();

  for (int frame = 0; !StopBeforeFrame(config); ++frame) {
    AdvanceClock(config);
    UpdateCues();
    FrameBufferClear();
    PartFrame(timeline.currentPart);
    // The frame that takes the clock past the end is drawn but never shown.
    if (timeline.showClock > SHOW_LENGTH) break;
    if (config.onFrame && !config.onFrame(frame, timeline.showClock, frameBufferState.screenBuffer)) {
      break;
    }
    if (config.present) PresenterPresent(frameBufferState.screenBuffer);
  }

  MusicStop();
  RendererShutdown();
  FrameBufferRelease();
  DataArchiveReset();
  // The display goes back to the desktop's own state at a normal end as well.
  if (config.present) PresenterClose();
  return EXIT_NORMAL;
}
