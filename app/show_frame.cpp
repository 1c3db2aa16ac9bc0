// One frame of the show and its set-up, each part's set-up recorded, and the count of a run's frames.
#include "app/show_frame.h"

#include "image/image.h"
#include "parts/parts.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "scene/xml_scene.h"
#include "base/data_archive.h"
#include "base/frame_timer.h"
#include "app/startup_timing.h"
#include "app/timeline.h"

// One record per part, at index part - 1; SetUpPartRecorded fills the slot of a part from 1 to
// PART_COUNT, and PartSetUpsReset returns every slot to a default record.
PartSetUpRecord partSetUps[PART_COUNT];

void PartSetUpsReset() {
  for (PartSetUpRecord& record : partSetUps) record = PartSetUpRecord{};
}

void SetUpPartRecorded(int part) {
  PartSetUpRecord record;
  record.randomBefore = partRandom.state;
  record.firstTexture = render.textures.count;
  const auto outer = dataArchive.readHook;
  // The hook captures record and outer by reference, which holds because the hook is put back to
  // outer right after PartSetup. It appends each file read during the set-up, in read order, and
  // still passes the chunk on to any hook that was already installed.
  dataArchive.readHook = [&record, &outer](const MemChunk& chunk) {
    record.files.push_back(chunk.name);
    if (outer) outer(chunk);
  };
  PartSetup(part);
  dataArchive.readHook = outer;
  record.randomAfter = partRandom.state;
  record.textureEnd = render.textures.count;
  // A part outside 1 to PART_COUNT is still set up, but its record is dropped.
  if (part >= 1 && part <= PART_COUNT) partSetUps[part - 1] = std::move(record);
}

void SetUpShow() {
  for (int step = 0; step < SET_UP_STEPS; ++step) SetUpShowStep(step);
}

void SetUpShowStep(int step) {
  // Step 0, one step for each of the PART_COUNT parts and one closing step account for every step:
  // with PART_COUNT 7 these are steps 0, 1 to 7 and 8.
  static_assert(SET_UP_STEPS == PART_COUNT + 2);
  if (step == 0) {
    TimelineReset();
    FrameTimerReset();
    FrameBufferInit();
    RendererInit();
    FrameBufferClear();
    NoteStartupStage("frame buffer and renderer");
    // Without the archive the files are still found on disk.
    dataArchive.Open("do0z.avi");
    PartsReset();
    XmlLoaderReset();
    NoteStartupStage("archive opened");
  } else if (step <= PART_COUNT) {
    SetUpPartRecorded(step);
    NoteStartupStage(PartSetUpStage(step));
  } else if (step == SET_UP_STEPS - 1) {
    EnableCap(CAP_TEXTURE);
    EnableCap(CAP_RESERVED);
  }
}

void RunShowFrame() {
  // The clock moves before UpdateCues, so the cues and the schedule see this frame's time.
  timeline.showClock += frameTimer.timeStep;
  UpdateCues();
  FrameBufferClear();
  PartFrame(timeline.currentPart);
}

void ShutDownShow() {
  RendererShutdown();
  FrameBufferRelease();
  DataArchiveReset();
}

int ShowFrameCount(int fps) { return ShowFrameCountFrom(fps, 0.0f, nullptr); }

int ShowFrameCountFrom(int fps, float startSeconds, float* firstClock) {
  // The same float arithmetic as the frame loop: FrameTimer::TickFixed's step added to showClock.
  float step = float(1.0 / fps);
  float clock = 0.0f;
  int frames = 0;
  for (;;) {
    // The clock is summed one float step at a time rather than computed as frames * step, so it
    // rounds exactly as the loop does. For example, with fps 60 and startSeconds 10, the frames
    // whose clock is still below 10 are skipped uncounted, and counting stops at the first clock
    // above SHOW_LENGTH.
    clock += step;
    if (clock > SHOW_LENGTH) return frames;
    if (clock < startSeconds) continue;
    // Only the first counted frame, the first at or past startSeconds, writes firstClock.
    if (frames == 0 && firstClock != nullptr) *firstClock = clock;
    ++frames;
  }
}
