// Tapping cue tracks to the music: while the show plays, Space (or 1 to 4) records a cue at the
// music's time; at the end the taps go into the sync file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/show.h"
#include "app/timeline.h"
#include "platform/keys.h"

struct TapState {
  int track = 0;             // the track Space taps, 1 to 4; 0 while no session runs
  float fromSeconds = 0.0f;  // where the session's listening began; earlier taps are not kept
  std::vector<float> taps[CUE_TRACK_COUNT];  // each track's taps in the order pressed, quantised
  double (*clock)() = nullptr;               // the music's time in seconds; null: TapClock
};
extern TapState tapping;

void TapReset();

// The music's playback position, or the show clock when no audio device plays the music.
double TapClock();

// The nearest thousandth of a second to seconds (0 for less), as the float its three-place decimal
// reads back as from a sync file.
float QuantiseTapTime(double seconds);

// Starts a session that taps track (1 to 4) from fromSeconds, the moment the music starts at.
void TapBegin(int track, float fromSeconds);

// The keys of a session: Space taps its track, 1 to 4 tap that track, every other key does what it
// does in the viewer (so Space does not pause).
void TapHandleKey(Key key, uint16_t modifiers);

// The sync after a session that listened from `from` to `to`: every track with taps has its cues
// from `from` to `to` (both included) replaced by its taps, the cues before the span staying in
// front of them and the cues after it behind, in stored order; a track without taps is kept whole.
SyncTables MergeTaps(const SyncTables& before, const std::vector<float> (&taps)[CUE_TRACK_COUNT], float from,
                     float to);

// Plays the show with the session's keys (config.keyHandler is replaced), then merges the taps into
// `before` and, when there were any, writes the result to path through a temporary file, reporting
// what changed on standard error. Returns RunShow's exit code, or EXIT_RECORD_FAILED (with a
// message) when the file could not be written.
int RunTapSession(ShowConfig config, int track, const SyncTables& before, const std::string& path);
