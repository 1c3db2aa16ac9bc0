// Recording the whole show at a fixed step, with no window, into a video file, a Y4M stream or PNG frames.
#pragma once

#include <string>

#include "app/show.h"

constexpr int EXIT_RECORD_FAILED = 4;  // the output could not be opened or written
constexpr int EXIT_INTERRUPTED = 130;  // stopped by Ctrl-C; what was recorded so far plays

struct RecordRequest {
  std::string path;
  int fps = 60;
  int scale = 0;      // 0: 2 for video files (see FfmpegArguments), 1 for Y4M and PNG frames
  int maxFrames = 0;  // 0: the whole show
};

// The configuration of every deterministic headless run (recording, benchmark, golden frames):
// the same frame loop and parts, no presenter, no audio device, a fixed step of 1 / fps.
ShowConfig HeadlessShowConfig(int fps);

// The number of frames the show presents at a fixed step of 1 / fps: every frame whose show
// clock, summed in float as the frame loop sums it, is at most SHOW_LENGTH.
int ShowFrameCount(int fps);

// Renders the show and writes it to request.path, with a progress bar on standard error. Ctrl-C
// ends the recording after the current frame and completes the file. Returns EXIT_NORMAL,
// EXIT_INTERRUPTED or EXIT_RECORD_FAILED (with a message on standard error).
int RecordShow(const RecordRequest& request);
