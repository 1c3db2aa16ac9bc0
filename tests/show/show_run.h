// The whole show played once per test program, headless at a fixed step of 1/60 s with the content
// pack, and what every frame left behind: the fixture of the whole-show tests and of each part's
// tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/part_dispatch.h"
#include "scene/sprites.h"
#include "tests/show/frame_statistics.h"

namespace showrun {

constexpr double FPS = 60.0;
inline const float STEP = float(1.0 / FPS);

// What one frame left behind, recorded after the part drew it.
struct FrameRecord {
  float showClock = 0;
  int part = 0;
  int part1InvertOn = 0;
  float part1InvertT = 0;
  float part1Push = 0;
  int part2Raised = 0;
  int part2CueCount = 0;
  float part2FlashT = 0;
  bool allWhite = false;
  float part3SmearT = 0;
  float part4FlashT = 0;
  float part5CameraTime = 0;
  int part5Cues = 0;  // cues delivered to part 5 so far
  bool spritesAtSetUp = false;  // every sprite still where the set-up put it
  float lowestSpriteY = 0;
  uint64_t digest = 0;
  FrameStatistics stats;
};

struct Trace {
  std::vector<FrameRecord> frames;
  int exitCode = -1;
  int cueCalls[PART_COUNT][CUE_TRACK_COUNT] = {};
  std::vector<Sprite> setUpSprites;
  // For each logo a pixel where it is opaque and the other transparent, and its colour there as
  // blended into the frame.
  int logoX[2] = {-1, -1}, logoY[2] = {-1, -1};
  uint32_t logoPixel[2] = {};
  bool logo1Shown = true, logo2Shown = true;
  float part5FramesTime = 0;  // scene frames the camera's own clock gained by updates
};
extern Trace trace;

}  // namespace showrun

// Plays the show before the first test; every test is skipped when there is no content pack.
class ShowRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;

  // The frames of one part, in order.
  static std::vector<showrun::FrameRecord> Part(int part);
  // How often the timer went back between two frames; each time it must read one step, as on
  // the frame of the cue that restarted it.
  static int Restarts(const std::vector<showrun::FrameRecord>& frames, float showrun::FrameRecord::*timer);
};
