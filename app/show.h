// The show from start to end: start-up in order, the frame loop, shutdown.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/presenter.h"
#include "app/show_frame.h"

// Where the frame step comes from: the real frame timer, or a fixed 1 / fps per frame so that a
// run is the same every time (capture, benchmark, tests), or the music's playback position while
// the music plays and the real frame timer while it does not, so that picture and sound cannot
// drift apart (the browser, whose frames come when the page is drawn).
enum class ShowClockSource { REAL_TIME, FIXED_STEP, MUSIC };

struct ShowConfig {
  bool present = true;  // open the presenter, show the frames and end on Escape
  PresenterOptions presenterOptions;
  ShowClockSource clock = ShowClockSource::REAL_TIME;
  double fps = 60.0;  // frames per second of the fixed step
  bool audio = true;  // false: the music is loaded but no audio device is opened
  // Where the show begins (--start, --part): every frame before this moment is run at the fixed
  // step of 1 / fps, whatever the clock source, without being shown, so that every timer, flag
  // and cue is as if it had played; then the music is moved to the same moment and the show goes
  // on live, the real frame timer starting only then. 0 plays from the beginning.
  float startSeconds = 0.0f;
  // After the end, play again from the beginning with everything set up afresh (--loop); only
  // Escape, Q, a close request or onFrame end it.
  bool loop = false;
  bool showFps = false;  // frames per second in the window title
  // Gentle mode from the first frame (--gentle): the frames shown, recorded and handed to onFrame
  // are held to a slow swing of brightness (app/gentle.h); the show itself draws as always.
  bool gentle = false;
  // Receives the keys while the show is presented; null: the viewer's keys (ViewerHandleKey).
  KeyHandler keyHandler = nullptr;
  // Watch the show's files beside the program and reload what reads a file that changed (--watch);
  // only while the show is presented.
  bool watch = false;
  // Called for every frame that is shown (after the part drew it, before presenting), with the
  // frame's index from 0, the show clock and the WIDTH x SCREEN_HEIGHT screen buffer. Returning
  // false ends the show as Escape does. The index counts the unshown frames of a late start too;
  // each round of a looping show counts from 0 again.
  std::function<bool(int frame, float showClock, const uint32_t* screen)> onFrame;
  // Asked before every frame, besides Escape; true ends the show before the frame runs.
  std::function<bool()> stopRequested;
  // ShowBegin finds the show set up (SetUpShowStep, every step) and the music given to MusicStart
  // already: the browser's page does both before it offers to start, so that the show starts at
  // once. A later round (loop) sets up afresh as always.
  bool setUpDone = false;
};

// Runs the whole show and returns the program's exit code: EXIT_NORMAL after the end or Escape,
// EXIT_NO_DISPLAY when the presenter cannot open.
int RunShow(const ShowConfig& config);

// One round of the show in steps, for a platform whose frame loop is not the program's own (the
// browser calls ShowStep once per animation frame). ShowBegin: set-up, the music started, the show
// live at once unless it begins late. ShowStep: one turn of the frame loop (a frame, a turn of a
// paused hold, or a frame of a late start's catch-up); false when the round has ended (Escape, Q,
// a close request, onFrame, or past the end). ShowFinish: the music stopped and everything set up
// released; true when the round ended by running past the end of the show. RunShow plays every
// round so; config must stay in place until ShowFinish.
void ShowBegin(const ShowConfig& config, float startSeconds);
bool ShowStep();
bool ShowFinish();
