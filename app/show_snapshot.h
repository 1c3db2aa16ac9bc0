// A snapshot of the whole show's play state: what every frame may change, and nothing that set-up
// loaded, so that the show can be put back to any moment it has been at.
#pragma once

#include <cstddef>

#include "app/timeline.h"
#include "base/frame_timer.h"
#include "parts/parts.h"
#include "render/render_play.h"

// The timeline (clock, cursors, current part), the frame timer, the renderer's play state, and
// every part's play state with its scene's and the random generator. The frame buffer is not in
// it: every frame clears the frame and draws it whole before anything reads it.
struct ShowSnapshot {
  int frame = 0;  // frames of the fixed-step run from the start that led here
  TimelineState timeline;
  FrameTimer timer;
  RenderPlay render;
  PartsPlay parts;
};

// Saves the show's state into snapshot (reusing its storage) under the given frame number.
void TakeShowSnapshot(ShowSnapshot& snapshot, int frame);
// Puts the show back as saved; false, with nothing changed, when a part's scene was loaded anew
// since and the snapshot no longer fits it.
bool RestoreShowSnapshot(const ShowSnapshot& snapshot);
// The memory the snapshot takes, its own record and what it holds on the heap.
size_t ShowSnapshotBytes(const ShowSnapshot& snapshot);
