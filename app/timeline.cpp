// The built-in sync as tables, the installed sync, and the per-frame cue and schedule step.
#include "app/timeline.h"

#include <algorithm>
#include <iterator>

#include "base/built_in_sync.h"

namespace {

static_assert(std::size(BUILT_IN_PART_STARTS) == PART_COUNT);

// The tables are sized by their contents alone; everything else takes the counts from here.
SyncTables MakeBuiltInSync() {
  SyncTables tables;
  std::copy(std::begin(BUILT_IN_PART_STARTS), std::end(BUILT_IN_PART_STARTS), tables.partStartTimes);
  tables.cueTimes[0].assign(std::begin(BUILT_IN_CUES_1), std::end(BUILT_IN_CUES_1));
  tables.cueTimes[1].assign(std::begin(BUILT_IN_CUES_2), std::end(BUILT_IN_CUES_2));
  tables.cueTimes[2].assign(std::begin(BUILT_IN_CUES_3), std::end(BUILT_IN_CUES_3));
  tables.cueTimes[3].assign(std::begin(BUILT_IN_CUES_4), std::end(BUILT_IN_CUES_4));
  return tables;
}

InstalledSync MakeInstalledBuiltIn() {
  InstalledSync installed;
  const SyncTables& tables = BuiltInSync();
  std::copy(std::begin(tables.partStartTimes), std::end(tables.partStartTimes), installed.partStartTimes);
  for (int t = 0; t < CUE_TRACK_COUNT; ++t) {
    std::copy(tables.cueTimes[t].begin(), tables.cueTimes[t].end(), installed.cueTimes[t]);
    installed.cueCounts[t] = int(tables.cueTimes[t].size());
  }
  return installed;
}

// The timeline at the start of the show, over the installed sync.
TimelineState TimelineStart() {
  TimelineState start;
  for (int t = 0; t < CUE_TRACK_COUNT; ++t) start.tracks[t] = {showSync.cueTimes[t], showSync.cueCounts[t], 0};
  return start;
}

}  // namespace

const SyncTables& BuiltInSync() {
  static const SyncTables tables = MakeBuiltInSync();
  return tables;
}

InstalledSync showSync = MakeInstalledBuiltIn();
TimelineState timeline = TimelineStart();

bool InstallSync(const SyncTables& tables) {
  for (const std::vector<float>& track : tables.cueTimes) {
    if (track.size() > size_t(MAX_TRACK_CUES)) return false;
  }
  std::copy(std::begin(tables.partStartTimes), std::end(tables.partStartTimes), showSync.partStartTimes);
  for (int t = 0; t < CUE_TRACK_COUNT; ++t) {
    std::copy(tables.cueTimes[t].begin(), tables.cueTimes[t].end(), showSync.cueTimes[t]);
    showSync.cueCounts[t] = int(tables.cueTimes[t].size());
  }
  TimelineReset();
  return true;
}

SyncTables InstalledSyncTables() {
  SyncTables tables;
  std::copy(std::begin(showSync.partStartTimes), std::end(showSync.partStartTimes), tables.partStartTimes);
  for (int t = 0; t < CUE_TRACK_COUNT; ++t) {
    tables.cueTimes[t].assign(showSync.cueTimes[t], showSync.cueTimes[t] + showSync.cueCounts[t]);
  }
  return tables;
}

void SyncReset() { InstallSync(BuiltInSync()); }

void TimelineReset() { timeline = TimelineStart(); }

void UpdateCues() {
  for (int t = 0; t < CUE_TRACK_COUNT; ++t) {
    CueTrack& track = timeline.tracks[t];
    if (track.next < track.count && timeline.showClock >= track.times[track.next]) {
      ++track.next;
      PartCue(t + 1, timeline.currentPart);
    }
  }
  // After the tracks: a cue due in the frame of a part switch goes to the part that is ending.
  if (timeline.partCursor < PART_COUNT && timeline.showClock >= showSync.partStartTimes[timeline.partCursor]) {
    ++timeline.partCursor;
    ++timeline.currentPart;
  }
}
