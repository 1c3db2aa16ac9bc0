// The program in a browser page: the page fetches the archive into the file system, has the show
// set up in steps (qv_prepare_step) before it offers to start, and on the viewer's click calls
// qv_start; the show then runs one step per animation frame.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "app/gentle.h"
#include "app/music_file.h"
#include "app/overlay.h"
#include "app/show.h"
#include "app/sync_file.h"
#include "app/viewer_controls.h"
#include "base/data_archive.h"
#include "base/fatal.h"
#include "image/image.h"
#include "platform/music.h"
#include "platform/web/web_platform.h"

namespace {

constexpr const char* ARCHIVE = "do0z.avi";
// How long the page's audio may stay stopped while the show plays before the show goes on by its
// own clock, silent: the time a browser takes to start a context it lets sound.
constexpr double AUDIO_GRACE_SECONDS = 0.5;

// Where the show is between the page's calls.
enum class WebPhase { IDLE, SETTING_UP, DECODING, READY, RUNNING, FAILED };

struct WebShowState {
  ShowConfig config;
  WebPhase phase = WebPhase::IDLE;
  int setUpStep = 0;     // the next step of SetUpShowStep while SETTING_UP
  int frame = -1;        // index of the last frame shown, -1 before the first
  float clock = 0.0f;    // its show clock
  float holdAt = -1.0f;  // the show pauses on the first frame shown at or past this moment
  bool audio = true;     // the page has WebAudio
  double audioStoppedSince = -1.0;  // real seconds at which the page's audio was last seen stopped
};
WebShowState web;

// Tells the page that the show ended (the page shows its start screen again).
EM_JS(void, WebShowEnded, (), {
  if (Module.onShowEnded) Module.onShowEnded();
});

// Tells the page, in words, why the show cannot be played (it shows them with a way back), or
// something the viewer should know while it plays (a notice over the picture).
EM_JS(void, WebProblem, (const char* text), {
  if (Module.onProblem) Module.onProblem(UTF8ToString(text));
});
EM_JS(void, WebNotice, (const char* text), {
  if (Module.onNotice) Module.onNotice(UTF8ToString(text));
});

// A fatal data error leaves the program through here: the page is told, and the call in progress
// is abandoned by a JavaScript exception (the page catches it), never by ending the runtime.
EM_JS(void, WebAbandon, (int code), {
  if (Module.onFatal) Module.onFatal(code);
  throw new Error("qvdemo: the show ended with a fatal data error (" + code + ")");
});

// Whether the page has an audio context for the music (it makes one before the set-up, when the
// browser has WebAudio).
EM_JS(int, WebAudioAvailable, (), {
  return Module.qvAudio ? 1 : 0;
});

// Whether the page's audio context plays: a browser keeps it suspended until it allows sound.
EM_JS(int, WebAudioRunning, (), {
  return Module.qvAudio && Module.qvAudio.state === "running" ? 1 : 0;
});

EM_JS(double, WebSeconds, (), {
  return performance.now() / 1000;
});

void FatalExit(int code) {
  emscripten_cancel_main_loop();
  web.phase = WebPhase::FAILED;
  WebAbandon(code);
}

void Fail(const std::string& text) {
  std::fprintf(stderr, "qvdemo: %s\n", text.c_str());
  web.phase = WebPhase::FAILED;
  WebProblem(text.c_str());
}

void EndShow() {
  emscripten_cancel_main_loop();
  PresenterClose();
  PresenterSetKeyHandler(nullptr);
  web.phase = WebPhase::IDLE;
  WebShowEnded();
}

// While the show follows the music, the music must run: when the page's audio stays stopped (the
// browser did not let it start, or stopped it), the music is given up and the show goes on by the
// real frame timer, which the show clock takes whenever there is no music position.
void WatchAudio() {
  if (web.config.clock != ShowClockSource::MUSIC || viewer.paused || MusicPosition() < 0.0) {
    web.audioStoppedSince = -1.0;
    return;
  }
  if (WebAudioRunning() != 0) {
    web.audioStoppedSince = -1.0;
    return;
  }
  const double now = WebSeconds();
  if (web.audioStoppedSince < 0.0) web.audioStoppedSince = now;
  if (now - web.audioStoppedSince < AUDIO_GRACE_SECONDS) return;
  MusicStop();
  web.audioStoppedSince = -1.0;
  WebNotice("No sound: the browser did not let the page play its audio. The show plays silent, on its own clock.");
}

void Step() {
  WatchAudio();
  if (ShowStep()) return;
  if (ShowFinish() && web.config.loop) {
    web.config.setUpDone = false;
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

// The archive in the page's file system, checked before anything reads it: its name in every
// message, since the show cannot find its files anywhere else in a page.
bool CheckArchive() {
  std::FILE* file = std::fopen(ARCHIVE, "rb");
  if (file == nullptr) {
    Fail(std::string(ARCHIVE) + " is missing");
    return false;
  }
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fclose(file);
  if (size <= 0) {
    Fail(std::string(ARCHIVE) + " is empty (0 bytes)");
    return false;
  }
  const bool opens = dataArchive.Open(ARCHIVE) != 0;
  DataArchiveReset();
  if (!opens) {
    Fail(std::string(ARCHIVE) + " (" + std::to_string(size) +
         " bytes) is not a zip archive the show can read: it is damaged or incomplete");
    return false;
  }
  return true;
}

bool InstallShowSync() {
  SyncTables sync;
  std::string error;
  dataArchive.Open(ARCHIVE);
  const bool loaded = ReadShowSync(sync, error);
  DataArchiveReset();
  if (!loaded || !InstallSync(sync)) {
    Fail(error);
    return false;
  }
  return true;
}

}  // namespace

extern "C" {

// Sets the show up for the page, one step a call, so that the page stays responsive and can show
// its progress between them: the archive checked and the sync read, the set-up of every part (the
// browser decoding the music meanwhile), then the wait for the music. Returns the steps done so far
// (at most qv_prepare_steps()) while there is more to do, -1 when the show cannot be played (the
// page has been told why), 0 once it is ready to start. The first call after the archive is in
// place, or after the show ended, begins afresh.
EMSCRIPTEN_KEEPALIVE int qv_prepare_step() {
  switch (web.phase) {
    case WebPhase::RUNNING: return -1;
    case WebPhase::FAILED: return -1;
    case WebPhase::READY: return 0;
    case WebPhase::IDLE:
      SetExitHook(FatalExit);
      web.setUpStep = 0;
      if (!CheckArchive() || !InstallShowSync()) return -1;
      web.phase = WebPhase::SETTING_UP;
      return 1;
    case WebPhase::SETTING_UP:
      SetUpShowStep(web.setUpStep++);
      if (web.setUpStep == 1) {
        // With the archive open, the browser decodes the music (on a thread of its own) while the
        // parts load; it plays only from qv_start on, and keeps its bytes for the whole run.
        web.audio = WebAudioAvailable() != 0;
        MusicSetAudioEnabled(web.audio);
        MusicStart(ReadMusicFile());
      }
      if (web.setUpStep < SET_UP_STEPS) return 1 + web.setUpStep;
      web.phase = WebPhase::DECODING;
      return 1 + SET_UP_STEPS;
    case WebPhase::DECODING:
      // The music's length and position are known once the browser has decoded it.
      if (MusicDecoding()) return 1 + SET_UP_STEPS;
      web.phase = WebPhase::READY;
      return 0;
  }
  return -1;
}

// How many steps qv_prepare_step counts to (for the page's progress bar).
EMSCRIPTEN_KEEPALIVE int qv_prepare_steps() { return 2 + SET_UP_STEPS; }

// Starts the prepared show in the page's canvas. fixedFps > 0: a fixed step of 1 / fixedFps a
// frame, the show clock counting frames (the same frames a recording at that rate has); 0: the show
// clock follows the music. gentle: the gentle mode of --gentle. Returns 0 when the show could not
// start (not prepared, or no canvas).
EMSCRIPTEN_KEEPALIVE int qv_start(int fixedFps, int loop, int gentle) {
  if (web.phase == WebPhase::RUNNING) return 1;
  if (web.phase != WebPhase::READY) return 0;
  ViewerReset();
  OverlayReset();
  GentleReset();
  // A hold asked for before the start (by a test) stays.
  const float holdAt = web.holdAt;
  const bool audio = web.audio;
  web = WebShowState{};
  web.holdAt = holdAt;
  web.audio = audio;
  web.config.clock = fixedFps > 0 ? ShowClockSource::FIXED_STEP : ShowClockSource::MUSIC;
  web.config.fps = fixedFps > 0 ? fixedFps : 60.0;
  web.config.loop = loop != 0;
  web.config.gentle = gentle != 0;
  web.config.audio = audio;
  web.config.setUpDone = true;
  web.config.onFrame = NoteFrame;
  GentleSetOn(web.config.gentle);
  if (PresenterOpen("qvdemo", WIDTH, SCREEN_HEIGHT, web.config.presenterOptions) == 0) {
    web.phase = WebPhase::READY;
    return 0;
  }
  PresenterSetKeyHandler(ViewerHandleKey);
  ViewerSetTitle(-1.0);
  web.phase = WebPhase::RUNNING;
  ShowBegin(web.config, 0.0f);
  emscripten_set_main_loop(Step, 0, 0);
  // The first frame now, in the viewer's click: the canvas has it before the browser next draws.
  Step();
  if (!audio) {
    WebNotice("No sound: the browser gives the page no WebAudio. The show plays silent, on its own clock.");
  } else if (MusicPosition() < 0.0) {
    WebNotice("No sound: the browser could not decode the music. The show plays silent, on its own clock.");
  }
  return 1;
}

// For the page and its tests: whether the show runs, the index and show clock of the last frame
// shown, whether it is paused, whether gentle mode is on.
EMSCRIPTEN_KEEPALIVE int qv_running() { return web.phase == WebPhase::RUNNING ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int qv_frame() { return web.frame; }
EMSCRIPTEN_KEEPALIVE float qv_show_clock() { return web.clock; }
EMSCRIPTEN_KEEPALIVE int qv_paused() { return viewer.paused ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int qv_gentle() { return gentle.on ? 1 : 0; }

// A key of the show pressed by the page's own buttons (touch screens have no keys): a DOM key code
// ("Space", "KeyG", "Escape"), with the effect the key has.
EMSCRIPTEN_KEEPALIVE void qv_press(const char* code) {
  if (web.phase != WebPhase::RUNNING) return;
  const Key key = KeyFromDomCode(code);
  if (key == Key::ESCAPE) {
    viewer.quitRequested = true;
    return;
  }
  ViewerHandleKey(key, 0);
}

// Pauses the show on the first frame shown at or past the moment (as Space would, music included),
// so that the canvas holds exactly that frame; qv_resume lets it go on.
EMSCRIPTEN_KEEPALIVE void qv_hold_at(float seconds) { web.holdAt = seconds; }
EMSCRIPTEN_KEEPALIVE void qv_resume() { ViewerSetPaused(false); }

}  // extern "C"

// The page calls qv_prepare_step after the archive is in place, and qv_start on the viewer's click.
int main() { return 0; }
