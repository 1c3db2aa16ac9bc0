// The show clock, the part schedule and the four cue tracks that tell the running part when to react.
#pragma once

#include "app/part_dispatch.h"

constexpr float SHOW_LENGTH = 120.0f;  // the show ends after the first frame past this

// A list of moments of the show clock, in stored order (not always increasing), and a cursor.
struct CueTrack {
  const float* times = nullptr;
  int count = 0;
  int next = 0;
};

extern const float partStartTimes[PART_COUNT];
// The four cue tracks as they stand before the first frame: each a table of the show's and its
// length, taken from the table itself.
extern const CueTrack CUE_TRACKS[CUE_TRACK_COUNT];

struct TimelineState {
  float showClock = 0.0f;  // seconds of show time
  int currentPart = 0;     // 0 before the first frame, then 1 to 7
  int partCursor = 0;      // next entry of partStartTimes
  CueTrack tracks[CUE_TRACK_COUNT] = {CUE_TRACKS[0], CUE_TRACKS[1], CUE_TRACKS[2], CUE_TRACKS[3]};
};
extern TimelineState timeline;

void TimelineReset();

// Once per frame, after showClock has advanced: every track fires at most one due cue into the
// running part (tracks 1 to 4 in order), then the schedule moves on by at most one part.
void UpdateCues();
