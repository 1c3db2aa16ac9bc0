// The progress bar of long headless runs: frames done, show time, frames per second, time left.
#pragma once

#include <cstdio>
#include <string>

// One line of progress, without line ending, for example
// "[##########----------]  3600/7201 frames   60.0 s of show   612 fps   0:05 left".
// elapsedSeconds is the real time spent so far; rate and time left are blank until it is above 0.
std::string FormatProgress(int framesDone, int totalFrames, float showClock, double elapsedSeconds,
                           int barWidth);

// Writes progress lines to a stream: on a terminal one line redrawn in place at most ten times a
// second, elsewhere (logs) a full line at every tenth of the run.
struct ProgressBar {
  FILE* stream = stderr;
  bool terminal = false;
  int totalFrames = 0;
  double startSeconds = 0.0;      // steady clock when started
  double lastDrawSeconds = -1.0;  // steady clock of the last redraw
  int lastTenth = -1;             // the last tenth of the run written to a log
  int lastLogged = -1;            // the frame count of the last line written to a log

  void Start(int frames, FILE* out = stderr);
  void Update(int framesDone, float showClock);
  // Writes the final state (unless a log already has it) and ends the line.
  void Finish(int framesDone, float showClock);
};

