// Taking and restoring snapshots of the whole show's play state.
#include "app/show_snapshot.h"

void TakeShowSnapshot(ShowSnapshot& snapshot, int frame) {
  snapshot.frame = frame;
  snapshot.timeline = timeline;
  snapshot.timer = frameTimer;
  SaveRenderPlay(snapshot.render);
  SavePartsPlay(snapshot.parts);
}

bool RestoreShowSnapshot(const ShowSnapshot& snapshot) {
  // Parts go first because only they can refuse; returning here leaves the timeline, the timer and
  // the render state as they were.
  if (!RestorePartsPlay(snapshot.parts)) return false;
  timeline = snapshot.timeline;
  frameTimer = snapshot.timer;
  RestoreRenderPlay(snapshot.render);
  return true;
}

size_t ShowSnapshotBytes(const ShowSnapshot& snapshot) {
  // sizeof covers the fixed members only, so what the parts hold on the heap is added separately.
  return sizeof snapshot + PartsPlayHeapBytes(snapshot.parts);
}
