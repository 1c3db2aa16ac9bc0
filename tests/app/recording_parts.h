// A stand-in for the seven parts that records every call the timeline and the show make into them.
#pragma once

#include <utility>
#include <vector>

#include "app/part_dispatch.h"
#include "app/timeline.h"

struct PartCall {
  char kind;  // 'S' set-up, 'F' frame, 'C' cue
  int part;
  int track;  // cues only
  float showClock;
  bool operator==(const PartCall&) const = default;
};

inline std::vector<PartCall> partCalls;

template <int PART>
void RecordSetup() { partCalls.push_back({'S', PART, 0, timeline.showClock}); }
template <int PART>
void RecordFrame() { partCalls.push_back({'F', PART, 0, timeline.showClock}); }
template <int PART, int TRACK>
void RecordCue() { partCalls.push_back({'C', PART, TRACK, timeline.showClock}); }

template <int PART>
PartEntry RecordingEntry() {
  return {RecordSetup<PART>, RecordFrame<PART>,
          {RecordCue<PART, 1>, RecordCue<PART, 2>, RecordCue<PART, 3>, RecordCue<PART, 4>}};
}

// Installs the recorder in every slot of the dispatch table; the destructor puts the show's own
// table and the timeline back.
struct RecordingParts {
  RecordingParts() {
    partCalls.clear();
    TimelineReset();
    partDispatch = PartDispatch{{RecordingEntry<1>(), RecordingEntry<2>(), RecordingEntry<3>(),
                                 RecordingEntry<4>(), RecordingEntry<5>(), RecordingEntry<6>(),
                                 RecordingEntry<7>()}};
  }
  ~RecordingParts() {
    PartDispatchReset();
    TimelineReset();
    partCalls.clear();
  }
  static std::vector<PartCall> Cues() {
    std::vector<PartCall> cues;
    for (const PartCall& call : partCalls)
      if (call.kind == 'C') cues.push_back(call);
    return cues;
  }
};
