// The program in a browser page: the page fetches the archive into the file system, and on the
// viewer's click calls qv_start; the show then runs one step per animation frame.
#include <emscripten.h>

#include <cstdio>

#include "app/show.h"
#include "app/sync_file.h"
#include "app/timeline.h"
#include "app/viewer_controls.h"
#include "base/data_archive.h"
#include "image/image.h"
#include "platform/music.h"
#include "platform/web/web_platform.h"

namespace {

struct WebShowState {
  ShowConfig config;
  bool running = false;  // between qv_start and the end of the show
  int frame = -1;        // index of the last frame shown, -1 before the first
  float clock = 0.0f;    // its show clock
  float holdAt = -1.0f;  // the show pauses on the first frame shown at or past this moment
};
WebShowState web;

// Tells the page that the show ended (the page shows its start screen again).
EM_JS(void, WebShowEnded, (), {
  if (Module.onShowEnded) Module.onShowEnded();
});

void EndShow() {
  emscripten_cancel_main_loop();
  PresenterClose();
  PresenterSetKeyHandler(nullptr);
  web.running = false;
  WebShowEnded();
}

void Step() {
  // The music's length and position are known once the browser has decoded it.
  if (MusicDecoding()) return;
  if (ShowStep()) return;
  if (ShowFinish() && web.config.loop) {
    ShowBegin(web.config, 0.0f);
    return;
  }
  EndShow();
}

bool NoteFrame(int frame, float clock, const uint32_t*) {
  web.frame = frame;
  web.clock = clock;
  if (web.holdAt >= 0.0f && clock >= web.holdAt) {
    web.holdAt = -1.0f;
    ViewerSetPaused(true);
  }
  return true;
}

}  // namespace

extern "C" {

// Starts the show in the page's canvas. fixedFps > 0: a fixed step of 1 / fixedFps a frame, the
// show clock counting frames (the same frames a recording at that rate has); 0: the show clock
// follows the music. gentle: the gentle mode of --gentle. Returns 0 when the show could not start.
EMSCRIPTEN_KEEPALIVE int qv_start(int fixedFps, int loop, int gentle) {
  if (web.running) return 1;
  SyncTables sync;
  std::string error;
  dataArchive.Open("do0z.avi");
  const bool loaded = ReadShowSync(sync, error);
  DataArchiveReset();
  if (!loaded || !InstallSync(sync)) {
    std::fprintf(stderr, "qvdemo: %s\n", error.c_str());
    return 0;
  }
  TimelineReset();
  ViewerReset();
  // A hold asked for before the start (by a test) stays.
  const float holdAt = web.holdAt;
  web = WebShowState{};
  web.holdAt = holdAt;
  web.config.clock = fixedFps > 0 ? ShowClockSource::FIXED_STEP : ShowClockSource::MUSIC;
  web.config.fps = fixedFps > 0 ? fixedFps : 60.0;
  web.config.loop = loop != 0;
  web.config.gentle = gentle != 0;
  web.config.onFrame = NoteFrame;
  if (PresenterOpen("qvdemo", WIDTH, SCREEN_HEIGHT, web.config.presenterOptions) == 0) return 0;
  PresenterSetKeyHandler(ViewerHandleKey);
  web.running = true;
  ShowBegin(web.config, 0.0f);
  emscripten_set_main_loop(Step, 0, 0);
  return 1;
}

// For the page and its tests: whether the show runs, the index and show clock of the last frame
// shown, whether it is paused.
EMSCRIPTEN_KEEPALIVE int qv_running() { return web.running ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int qv_frame() { return web.frame; }
EMSCRIPTEN_KEEPALIVE float qv_show_clock() { return web.clock; }
EMSCRIPTEN_KEEPALIVE int qv_paused() { return viewer.paused ? 1 : 0; }

// Pauses the show on the first frame shown at or past the moment (as Space would, music included),
// so that the canvas holds exactly that frame; qv_resume lets it go on.
EMSCRIPTEN_KEEPALIVE void qv_hold_at(float seconds) { web.holdAt = seconds; }
EMSCRIPTEN_KEEPALIVE void qv_resume() { ViewerSetPaused(false); }

}  // extern "C"

// The page calls qv_start after the archive is in place and the viewer has clicked.
int main() { return 0; }
