// The stages of the program's start-up, from entering main to the first frame drawn, timed.
#pragma once

#include <string>

// The stages are noted in the order they end; a stage noted again straight after itself (the
// frames of a late start's catch-up) grows by the time since and counts one more step.
constexpr int STARTUP_STAGE_LIMIT = 24;

struct StartupStage {
  const char* name = "";  // a string literal
  double seconds = 0.0;   // wall time the stage took
  int steps = 0;          // how often it was noted in a row
};

struct StartupTiming {
  bool active = false;       // between StartupTimingBegin and the first frame drawn
  double beganAt = 0.0;      // SteadySeconds() on entering main
  double lastAt = 0.0;       // when the last stage ended
  double cpuBeforeMain = 0.0;  // process CPU seconds spent before main: the program and its libraries loaded
  StartupStage stages[STARTUP_STAGE_LIMIT];
  int count = 0;
  bool done = false;         // the first frame was drawn
};
extern StartupTiming startupTiming;

void StartupTimingReset();

// On entering main: the clock starts, and the CPU time the process has used so far is kept.
void StartupTimingBegin();
// The stage `name` (a string literal) ends now; nothing before StartupTimingBegin or after the
// first frame.
void NoteStartupStage(const char* name);
// The name of the stage that sets up part `part` (1 to 7).
const char* PartSetUpStage(int part);
// The first frame has been drawn: the last stage, and the end of the timing.
void NoteFirstFrameDrawn();

// The stages as text, one line each with its milliseconds, then the whole from main to the first
// frame and the time a copy of one screen buffer takes on this machine, as a yardstick; "" when
// no first frame was drawn.
std::string StartupReport();
