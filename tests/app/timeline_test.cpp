// Cue delivery and the part schedule: one cue per track per frame, stored order, part hand-over.
#include "app/timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "tests/app/recording_parts.h"

namespace {

// Runs one frame of the timeline at the given show clock.
void FrameAt(float clock) {
  timeline.showClock = clock;
  UpdateCues();
}

// Runs the timeline from 0 to past the end with a fixed step, as the show loop does.
void RunWholeShow(float step) {
  while (timeline.showClock <= SHOW_LENGTH + 1.0f) {
    timeline.showClock += step;
    UpdateCues();
  }
}

// The installed sync read back as tables.
SyncTables InstalledSyncTables() {
  SyncTables tables;
  std::copy(std::begin(showSync.partStartTimes), std::end(showSync.partStartTimes), tables.partStartTimes);
  for (int t = 0; t < CUE_TRACK_COUNT; ++t) {
    tables.cueTimes[t].assign(showSync.cueTimes[t], showSync.cueTimes[t] + showSync.cueCounts[t]);
  }
  return tables;
}

std::vector<float> DeliveredTimes(int track) {
  std::vector<float> times;
  for (const PartCall& cue : RecordingParts::Cues())
    if (cue.track == track) times.push_back(cue.showClock);
  return times;
}

// Puts the timeline in the state it has while `part` runs, with track cursors where asked.
void EnterPart(int part, float clock) {
  timeline.partCursor = part;
  timeline.currentPart = part;
  timeline.showClock = clock;
}

}  // namespace

TEST(Timeline, FirstFrameStartsPartOneAfterTheTracks) {
  RecordingParts parts;
  EXPECT_EQ(timeline.currentPart, 0);
  FrameAt(1e-6f);
  EXPECT_EQ(timeline.currentPart, 1);
  EXPECT_TRUE(partCalls.empty());  // no cue is due this early
  FrameAt(1.7f);                   // track 2's first cue, now inside part 1
  ASSERT_EQ(partCalls.size(), 1u);
  EXPECT_EQ(partCalls[0], (PartCall{'C', 1, 2, 1.7f}));
}

TEST(Timeline, OutOfOrderCuesFireInStoredOrderOnePerFrame) {
  struct Case {
    int next;                    // track 1 cursor at the start
    float clock;                 // show clock, held still across the frames
    std::vector<int> delivered;  // track 1 entries delivered on consecutive frames, then none
  };
  const Case cases[] = {
      // 83.1 is stored before 82.9; both are due at 83.5, and 83.4 after them; 83.8 is not.
      {40, 83.5f, {40, 41, 42}},
      // 89.5, 89.3, 89.2, 89.3, 89.4, 89.5: six frames in a row, then 89.7 waits.
      {53, 89.55f, {53, 54, 55, 56, 57, 58}},
      // The earlier-stored 89.5 is not due at 89.45 and holds back the smaller times behind it.
      {53, 89.45f, {}},
  };
  for (const Case& c : cases) {
    RecordingParts parts;
    EnterPart(6, c.clock);
    timeline.tracks[0].next = c.next;
    // Other tracks out of the way.
    for (int t = 1; t < CUE_TRACK_COUNT; ++t) timeline.tracks[t].next = timeline.tracks[t].count;
    for (size_t frame = 0; frame < c.delivered.size() + 2; ++frame) {
      size_t before = partCalls.size();
      FrameAt(c.clock);
      size_t expected = frame < c.delivered.size() ? 1u : 0u;
      ASSERT_EQ(partCalls.size() - before, expected) << "clock " << c.clock << " frame " << frame;
    }
    EXPECT_EQ(timeline.tracks[0].next, c.next + int(c.delivered.size()));
  }
}

TEST(Timeline, LongFrameDeliversTheBacklogOnePerTrackPerFrame) {
  RecordingParts parts;
  EnterPart(2, 23.0f);
  // Track 2 is at 33.7, track 3 at 34.4: not due at 25.0.
  timeline.tracks[1].next = 16;
  timeline.tracks[2].next = 10;
  timeline.tracks[3].next = 0;
  // One frame of 2 seconds: 23.2 ... 24.9 (six cues of track 1) are due together.
  FrameAt(25.0f);
  EXPECT_EQ(RecordingParts::Cues().size(), 1u);
  for (int frame = 0; frame < 7; ++frame) FrameAt(25.0f + 0.001f * float(frame + 1));
  std::vector<PartCall> cues = RecordingParts::Cues();
  ASSERT_EQ(cues.size(), 6u);
  for (size_t i = 0; i < cues.size(); ++i) {
    EXPECT_EQ(cues[i].part, 2);
    EXPECT_EQ(cues[i].track, 1);
    EXPECT_FLOAT_EQ(cues[i].showClock, i == 0 ? 25.0f : 25.0f + 0.001f * float(i));
  }
}

TEST(Timeline, ScheduleAdvancesAtMostOnePartPerFrame) {
  RecordingParts parts;
  EnterPart(3, 44.0f);
  for (int t = 0; t < CUE_TRACK_COUNT; ++t) timeline.tracks[t].next = timeline.tracks[t].count;
  FrameAt(57.0f);  // past both 45.2 and 56.3
  EXPECT_EQ(timeline.currentPart, 4);
  FrameAt(57.01f);
  EXPECT_EQ(timeline.currentPart, 5);
  FrameAt(57.02f);
  EXPECT_EQ(timeline.currentPart, 5);
  FrameAt(1000.0f);  // the schedule ends at part 7
  FrameAt(1000.0f);
  FrameAt(1000.0f);
  FrameAt(1000.0f);
  EXPECT_EQ(timeline.currentPart, 7);
  EXPECT_EQ(timeline.partCursor, PART_COUNT);
}

TEST(Timeline, CueAtAPartStartGoesToTheEndingPart) {
  RecordingParts parts;
  RunWholeShow(1.0f / 60.0f);
  bool sawTrack2At563 = false, sawTrack4At905 = false;
  for (const PartCall& cue : RecordingParts::Cues()) {
    if (cue.track == 2 && cue.showClock >= 56.3f && cue.showClock < 56.4f) {
      sawTrack2At563 = true;
      EXPECT_EQ(cue.part, 4);
    }
    if (cue.track == 4 && cue.showClock >= 90.5f && cue.showClock < 90.6f) {
      sawTrack4At905 = true;
      EXPECT_EQ(cue.part, 5);
    }
  }
  EXPECT_TRUE(sawTrack2At563);
  EXPECT_TRUE(sawTrack4At905);
  EXPECT_EQ(timeline.currentPart, 7);
}

TEST(Timeline, EveryCueFiresOnceInStoredOrderAndNeverAfterTheTrackEnds) {
  // Steps short enough for every track to drain before the end (track 1 needs 100 frames).
  for (float step : {1.0f / 60.0f, 0.25f}) {
    RecordingParts parts;
    RunWholeShow(step);
    for (int t = 0; t < CUE_TRACK_COUNT; ++t) {
      const CueTrack& track = timeline.tracks[t];
      std::vector<float> delivered = DeliveredTimes(t + 1);
      ASSERT_EQ(int(delivered.size()), track.count) << "track " << t + 1 << " step " << step;
      float previousClock = -1.0f;
      for (int i = 0; i < track.count; ++i) {
        // Never early, and each on a later frame than the one before.
        EXPECT_GE(delivered[i], track.times[i]) << "track " << t + 1 << " cue " << i;
        EXPECT_GT(delivered[i], previousClock);
        previousClock = delivered[i];
      }
    }
    size_t before = partCalls.size();
    FrameAt(500.0f);
    EXPECT_EQ(partCalls.size(), before);
  }
}

TEST(Timeline, EmptyEntriesStillConsumeTheirCues) {
  PartDispatchReset();  // the show's own table, with no parts in it yet
  TimelineReset();
  EnterPart(3, 200.0f);
  UpdateCues();
  for (int t = 0; t < CUE_TRACK_COUNT; ++t) EXPECT_EQ(timeline.tracks[t].next, 1) << t;
  TimelineReset();
}

TEST(Timeline, ResetRestoresTheInitialState) {
  RecordingParts parts;
  RunWholeShow(0.25f);
  TimelineReset();
  EXPECT_EQ(timeline.showClock, 0.0f);
  EXPECT_EQ(timeline.currentPart, 0);
  EXPECT_EQ(timeline.partCursor, 0);
  const int counts[] = {100, 27, 58, 33};
  for (int t = 0; t < CUE_TRACK_COUNT; ++t) {
    EXPECT_EQ(timeline.tracks[t].next, 0);
    EXPECT_EQ(timeline.tracks[t].count, counts[t]);
  }
}

namespace {

// Puts the built-in sync back however a test ends.
struct BuiltInSyncAfterwards {
  ~BuiltInSyncAfterwards() { SyncReset(); }
};

}  // namespace

TEST(Timeline, PlaysTheInstalledSyncInItsStoredOrder) {
  BuiltInSyncAfterwards restore;
  RecordingParts parts;
  SyncTables tables;
  const float starts[PART_COUNT] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
  std::copy(std::begin(starts), std::end(starts), tables.partStartTimes);
  tables.cueTimes[0] = {0.5f, 0.25f, 2.5f};
  tables.cueTimes[3] = {1.0f};
  timeline.showClock = 7.0f;
  ASSERT_TRUE(InstallSync(tables));
  EXPECT_EQ(timeline.showClock, 0.0f);  // installing rewinds the timeline
  EXPECT_TRUE(InstalledSyncTables() == tables);
  std::vector<float> switches;  // the show clock of each frame that changed the part
  while (timeline.showClock <= SHOW_LENGTH) {
    const int part = timeline.currentPart;
    timeline.showClock += 0.25f;
    UpdateCues();
    if (timeline.currentPart != part) switches.push_back(timeline.showClock);
  }
  EXPECT_EQ(switches, (std::vector<float>{0.25f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}));
  // 0.25 is stored after 0.5 and fires on the frame after it; track 4's 1.0 goes to the ending part.
  EXPECT_EQ(RecordingParts::Cues(), (std::vector<PartCall>{{'C', 1, 1, 0.5f},
                                                           {'C', 1, 1, 0.75f},
                                                           {'C', 1, 4, 1.0f},
                                                           {'C', 3, 1, 2.5f}}));

  SyncReset();
  EXPECT_TRUE(InstalledSyncTables() == BuiltInSync());
}

TEST(Timeline, InstallRefusesAnOversizedTrackAndKeepsTheSyncInPlace) {
  BuiltInSyncAfterwards restore;
  SyncTables tables = BuiltInSync();
  tables.cueTimes[2].assign(size_t(MAX_TRACK_CUES) + 1, 1.0f);
  TimelineReset();
  timeline.showClock = 5.0f;
  const CueTrack saved = timeline.tracks[2];
  EXPECT_FALSE(InstallSync(tables));
  EXPECT_EQ(timeline.showClock, 5.0f);
  EXPECT_TRUE(InstalledSyncTables() == BuiltInSync());
  // A track's storage stays where it is across installs, so a saved timeline never dangles.
  tables.cueTimes[2].resize(size_t(MAX_TRACK_CUES));
  ASSERT_TRUE(InstallSync(tables));
  EXPECT_EQ(timeline.tracks[2].times, saved.times);
  EXPECT_EQ(timeline.tracks[2].count, MAX_TRACK_CUES);
}
