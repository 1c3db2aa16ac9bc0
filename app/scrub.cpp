// The show's fixed-step history as snapshots, the frames run without a picture, and seeking.
#include "app/scrub.h"

#include <algorithm>

#include "app/picture_off.h"
#include "app/show_frame.h"
#include "app/timeline.h"
#include "base/frame_timer.h"

ScrubState scrub;

namespace {

int NextSnapshotFrame() { return int(scrub.snapshots.size()) * scrub.interval; }

// One frame of the history, on from the state in place, which is at frame - 1.
void RunHistoryFrame(int frame) {
  frameTimer.TickFixed(scrub.fps);
  RunShowFrame();
  if (frame == NextSnapshotFrame()) {
    scrub.snapshots.emplace_back();
    TakeShowSnapshot(scrub.snapshots.back(), frame);
  }
}

}  // namespace

void ScrubReset() { scrub = ScrubState{}; }

void ScrubBegin(double fps) {
  ScrubReset();
  scrub.active = true;
  scrub.fps = fps;
  scrub.interval = std::max(1, int(double(SNAPSHOT_SECONDS) * fps));
  scrub.lastFrame = ShowFrameCount(fps);
  scrub.snapshots.reserve(size_t(scrub.lastFrame / scrub.interval + 1));
  scrub.snapshots.emplace_back();
  TakeShowSnapshot(scrub.snapshots.back(), 0);
  scrub.frontier = scrub.snapshots.back();
}

void ScrubNoteFrame(int frame) {
  if (!scrub.active || frame != NextSnapshotFrame() || frame > scrub.lastFrame) return;
  scrub.snapshots.emplace_back();
  TakeShowSnapshot(scrub.snapshots.back(), frame);
  scrub.frontier = scrub.snapshots.back();
}

void ScrubAdvance(double seconds) {
  if (!scrub.active || scrub.frontier.frame >= scrub.lastFrame || seconds <= 0.0) return;
  const double end = SteadySeconds() + seconds;
  TakeShowSnapshot(scrub.live, -1);
  if (!RestoreShowSnapshot(scrub.frontier)) return;
  {
    PictureOff noPicture;
    int frame = scrub.frontier.frame;
    // A frame without a picture takes well under a tenth of a millisecond: the clock is read
    // every few frames only.
    do {
      for (int i = 0; i < 8 && frame < scrub.lastFrame; ++i) RunHistoryFrame(++frame);
    } while (frame < scrub.lastFrame && SteadySeconds() < end);
    TakeShowSnapshot(scrub.frontier, frame);
  }
  RestoreShowSnapshot(scrub.live);
}

int ScrubFrameAt(float seconds) {
  // The clock summed in float exactly as the frames sum it.
  const float step = float(1.0 / scrub.fps);
  float clock = 0.0f;
  int frame = 0;
  while (frame < scrub.lastFrame && (frame == 0 || clock < seconds)) {
    clock += step;
    ++frame;
  }
  return std::max(frame, 1);
}

bool ScrubSeek(float seconds) {
  if (!scrub.active || scrub.lastFrame < 1) return false;
  const int target = ScrubFrameAt(seconds);
  // The newest state from before the target: a snapshot, or the frontier when it is nearer.
  const ShowSnapshot* base = &scrub.snapshots.front();
  for (const ShowSnapshot& snapshot : scrub.snapshots) {
    if (snapshot.frame < target) base = &snapshot;
  }
  if (scrub.frontier.frame < target && scrub.frontier.frame > base->frame) base = &scrub.frontier;
  if (!RestoreShowSnapshot(*base)) return false;
  int frame = base->frame;
  {
    PictureOff noPicture;
    while (frame < target - 1) RunHistoryFrame(++frame);
  }
  RunHistoryFrame(++frame);
  if (frame > scrub.frontier.frame) TakeShowSnapshot(scrub.frontier, frame);
  return true;
}

float SeekTarget(const SeekRequest& request, float clock, int part) {
  switch (request.kind) {
    case SEEK_BY: return std::clamp(clock + request.seconds, 0.0f, SHOW_LENGTH);
    case SEEK_RESTART: return 0.0f;
    case SEEK_NEXT_PART:
      return part >= 1 && part < PART_COUNT ? showSync.partStartTimes[part] : -1.0f;
    case SEEK_PREVIOUS_PART: {
      // Within the first half second of a part, a second press goes on to the part before.
      float target = 0.0f;
      for (float start : showSync.partStartTimes) {
        if (start < clock - 0.5f) target = start;
      }
      return target;
    }
    case SEEK_NONE: break;
  }
  return -1.0f;
}

size_t ScrubBytes() {
  size_t bytes = ShowSnapshotBytes(scrub.frontier) + ShowSnapshotBytes(scrub.live);
  for (const ShowSnapshot& snapshot : scrub.snapshots) bytes += ShowSnapshotBytes(snapshot);
  return bytes + (scrub.snapshots.capacity() - scrub.snapshots.size()) * sizeof(ShowSnapshot);
}

void ScrubForgetFromPart(int part, const PartsPlay& fresh) {
  if (!scrub.active) return;
  size_t keep = 0;
  while (keep < scrub.snapshots.size() && scrub.snapshots[keep].timeline.currentPart < part) ++keep;
  scrub.snapshots.resize(std::max<size_t>(keep, 1));
  for (ShowSnapshot& snapshot : scrub.snapshots) CopyPartPlay(part, fresh, snapshot.parts);
  scrub.frontier = scrub.snapshots.back();
}
