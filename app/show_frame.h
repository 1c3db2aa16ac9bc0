// One frame of the show and its set-up: what the show loop, seeking, reloading and recording all run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/part_dispatch.h"

// What one part's set-up did, recorded as it ran: the files it read, in order, the random
// generator before and after (part 6 draws from it), and the texture ids it registered.
struct PartSetUpRecord {
  std::vector<std::string> files;
  uint32_t randomBefore = 1;
  uint32_t randomAfter = 1;
  int firstTexture = 0;
  int textureEnd = 0;
};

// Every part's record of its last set-up, in part order.
extern PartSetUpRecord partSetUps[PART_COUNT];
void PartSetUpsReset();

// One part's set-up with its record kept (SetUpShow runs every part through it).
void SetUpPartRecorded(int part);

// The steps the show is made of, for the seeking history and for tests that drive the show frame
// by frame. Set-up: the clock and timer at 0, the frame buffer, the renderer, the archive, every
// part's set-up in order and the two capabilities; the music is not touched.
void SetUpShow();
// SetUpShow in SET_UP_STEPS steps, 0 first, for a caller that must stay responsive between them:
// step 0 the clock, timer, frame buffer, renderer and archive, steps 1 to 7 one part each, the last
// the two capabilities.
constexpr int SET_UP_STEPS = 9;
void SetUpShowStep(int step);
// One frame after the frame timer has ticked: the show clock advances by its step, the cues and
// the schedule move on, the frame is cleared and the current part draws it.
void RunShowFrame();
// The renderer, the frame buffer and the archive released.
void ShutDownShow();

// The number of frames the show presents at a fixed step of 1 / fps: every frame whose show
// clock, summed in float as the frame loop sums it, is at most SHOW_LENGTH.
int ShowFrameCount(int fps);
// The number of those frames shown when the show begins at startSeconds (the first is the first
// whose clock is at or past it), and in firstClock the show clock of that first frame.
int ShowFrameCountFrom(int fps, float startSeconds, float* firstClock);
