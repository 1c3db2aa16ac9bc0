// The show's dispatch table from part numbers and cue tracks to the parts' functions.
#include "shell/part_dispatch.h"

namespace {
// Rows are parts 1 to 7: set-up, per frame, then the handlers of tracks 1, 2, 3 and 4.
// The parts are not built into this program yet, so every entry is empty.
constexpr PartDispatch SHOW_TABLE = {{
    {nullptr, nullptr, {nullptr, nullptr, nullptr, nullptr}},  // part 1
    {nullptr, nullptr, {nullptr, nullptr, nullptr, nullptr}},  // part 2
    {nullptr, nullptr, {nullptr, nullptr, nullptr, nullptr}},  // part 3
    {nullptr, nullptr, {nullptr, nullptr, nullptr, nullptr}},  // part 4
    {nullptr, nullptr, {nullptr, nullptr, nullptr, nullptr}},  // part 5
    {nullptr, nullptr, {nullptr, nullptr, nullptr, nullptr}},  // part 6
    {nullptr, nullptr, {nullptr, nullptr, nullptr, nullptr}},  // part 7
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
