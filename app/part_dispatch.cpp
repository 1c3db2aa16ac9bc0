// The show's dispatch table from part numbers and cue tracks to the parts' functions.
#include "app/part_dispatch.h"

#include "parts/parts.h"

namespace {
// Rows are parts 1 to 7: set-up, per frame, then the handlers of tracks 1, 2, 3 and 4.
constexpr PartDispatch SHOW_TABLE = {{
    {Part1Setup, Part1Frame, {Part1CueA, Part1CueA, Part1CueB, Part1CueC}},
    {Part2Setup, Part2Frame, {Part2CueA, Part2CueB, Part2CueB, Part2CueB}},
    {Part3Setup, Part3Frame, {nullptr, nullptr, Part3CueA, nullptr}},
    {Part4Setup, Part4Frame, {nullptr, nullptr, Part4CueA, nullptr}},
    {Part5Setup, Part5Frame, {Part5CueA, Part5CueB, Part5CueC, Part5CueD}},
    {Part6Setup, Part6Frame, {Part6CueA, Part6CueB, Part6CueB, Part6CueC}},
    {Part7Setup, Part7Frame, {nullptr, nullptr, nullptr, nullptr}},
}};

const PartEntry* Entry(int part) {
  if (part < 1 || part > PART_COUNT) return nullptr;
  return &partDispatch.parts[part - 1];
}
}  // namespace

PartDispatch partDispatch = SHOW_TABLE;

void PartDispatchReset() { partDispatch = SHOW_TABLE; }

void PartSetup(int part) {
  const PartEntry* entry = Entry(part);
  if (entry != nullptr && entry->setup != nullptr) entry->setup();
}

void PartFrame(int part) {
  const PartEntry* entry = Entry(part);
  if (entry != nullptr && entry->frame != nullptr) entry->frame();
}

void PartCue(int track, int part) {
  const PartEntry* entry = Entry(part);
  if (entry == nullptr || track < 1 || track > CUE_TRACK_COUNT) return;
  PartFunction handler = entry->cue[track - 1];
  if (handler != nullptr) handler();
}
