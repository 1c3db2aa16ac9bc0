// The show clock, the part schedule and the four cue tracks that tell the running part when to react.
#pragma once

#include <vector>

#include "app/part_dispatch.h"

constexpr float SHOW_LENGTH = 120.0f;  // the show ends after the first frame past this

// The most cues one track may hold, in the built-in tables and in a sync file.
constexpr int MAX_TRACK_CUES = 10000;

// The show's sync: when each part starts and the four cue tracks, each in stored order (not always
// increasing). A value type: the built-in tables, a loaded sync file, a tapped track.
struct SyncTables {
  float partStartTimes[PART_COUNT] = {};  // entry k: the moment part k + 1 begins
  std::vector<float> cueTimes[CUE_TRACK_COUNT];

  bool operator==(const SyncTables&) const = default;
};

// The show's own sync: what the show plays when no sync file is given.
const SyncTables& BuiltInSync();

// The sync the timeline plays, in storage that never moves: the timeline's tracks point into it, so
// a copy of the timeline's state never points at freed memory.
struct InstalledSync {
  float partStartTimes[PART_COUNT] = {};
  float cueTimes[CUE_TRACK_COUNT][MAX_TRACK_CUES] = {};
  int cueCounts[CUE_TRACK_COUNT] = {};
};
extern InstalledSync showSync;

// Makes tables the sync the timeline plays and rewinds the timeline (TimelineReset): the cursors of
// one sync mean nothing in another, so a show running on the old tables starts its timeline again.
// False, and nothing changes, when a track holds more than MAX_TRACK_CUES cues.
bool InstallSync(const SyncTables& tables);

// Installs the built-in sync again (and rewinds the timeline).
void SyncReset();

// A list of moments of the show clock, in stored order (not always increasing), and a cursor.
struct CueTrack {
  const float* times = nullptr;
  int count = 0;
  int next = 0;
};

struct TimelineState {
  float showClock = 0.0f;  // seconds of show time
  int currentPart = 0;     // 0 before the first frame, then 1 to 7
  int partCursor = 0;      // next entry of showSync.partStartTimes
  CueTrack tracks[CUE_TRACK_COUNT] = {};
};
extern TimelineState timeline;

// The clock and every cursor back to the start, the tracks over the installed sync.
void TimelineReset();

// Once per frame, after showClock has advanced: every track fires at most one due cue into the
// running part (tracks 1 to 4 in order), then the schedule moves on by at most one part.
void UpdateCues();
