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
  // Where the recording begins (--start, --part): the frames before are run as in a late start of
  // the show, not written, and the video's music begins at the first written frame's moment.
  float startSeconds = 0.0f;
  // An existing output (a file, or a folder that holds frames or the music from before) is
  // replaced only when asked for (--overwrite); the show's own files never are.
  bool overwrite = false;
  bool gentle = false;  // record the picture of gentle mode (--gentle)
};

// The configuration of every deterministic headless run (recording, benchmark, golden frames):
// the same frame loop and parts, no presenter, no audio device, a fixed step of 1 / fps.
ShowConfig HeadlessShowConfig(int fps);



// Why the recording must not write to request.path: it would replace a file the show reads, or
// make a file under a name the show reads (refused always; see GatherShowFiles), or replace an
// earlier recording (unless request.overwrite). "" when it may. RecordShow checks the show's files
// again at the first frame, with every name the parts' set-ups read.
std::string OutputRefusal(const RecordRequest& request);

// Renders the show and writes it to request.path, with a progress bar on standard error: each file
// through a new file beside its name, renamed over it when complete. Ctrl-C ends the recording
// after the current frame and completes the file; a failure removes what the recording made. Returns EXIT_NORMAL,
// EXIT_INTERRUPTED or EXIT_RECORD_FAILED (with a message on standard error).
int RecordShow(const RecordRequest& request);
