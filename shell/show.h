// The show from start to end: start-up in order, the frame loop, shutdown.
#pragma once

#include <cstdint>
#include <functional>

#include "shell/presenter.h"

// Where the frame step comes from: the real frame timer, or a fixed 1 / fps per frame so that a
// run is the same every time (capture, benchmark, tests).
enum class ShowClockSource { REAL_TIME, FIXED_STEP };

struct ShowConfig {
  bool present = true;  // open the presenter, show the frames and end on Escape
  PresenterOptions presenterOptions;
  ShowClockSource clock = ShowClockSource::REAL_TIME;
  double fps = 60.0;  // frames per second of the fixed step
  bool audio = true;  // false: the music is loaded but no audio device is opened
  // Called for every frame that is shown (after the part drew it, before presenting), with the
  // frame's index from 0, the show clock and the WIDTH x SCREEN_HEIGHT screen buffer. Returning
  // false ends the show as Escape does.
  std::function<bool(int frame, float showClock, const uint32_t* screen)> onFrame;
  // Asked before every frame, besides Escape; true ends the show before the frame runs.
  std::function<bool()> stopRequested;
};

// Runs the whole show and returns the program's exit code: EXIT_NORMAL after the end or Escape,
// EXIT_NO_DISPLAY when the presenter cannot open.
int RunShow(const ShowConfig& config);
