// The table through which the timeline reaches the seven parts: set-up, per-frame and cue handlers.
#pragma once

constexpr int PART_COUNT = 7;
constexpr int CUE_TRACK_COUNT = 4;

using PartFunction = void (*)();

// One part's handlers; a null entry does nothing (a cue for it is still consumed by its track).
struct PartEntry {
  PartFunction setup = nullptr;
  PartFunction frame = nullptr;
  PartFunction cue[CUE_TRACK_COUNT] = {};  // tracks 1 to 4
};

// parts[0] is part 1. Starts as the show's own table; tests may swap in their own entries.
struct PartDispatch {
  PartEntry parts[PART_COUNT];
};
extern PartDispatch partDispatch;

void PartDispatchReset();  // back to the show's own table

// Numbers outside 1..7 (and tracks outside 1..4) do nothing: part 0 runs before the first frame.
void PartSetup(int part);
void PartFrame(int part);
void PartCue(int track, int part);
