// The second part, the morph: a morphing object spun on each beat, a white flash and an overlay fading out.
#pragma once

#include "image/image.h"
#include "scene/scene.h"

// What the part's frames and cues change (the scene's own play state aside).
struct Part2Play {
  float clock = 0.0f;
  int raised = 0;       // the first object is lifted
  int cueCount = 0;     // cues received by this part
  float flashT = 0.0f;  // seconds since the last beat
  float spin = 0.0f;    // degrees added to the first object's x rotation
};

struct Part2State : Part2Play {
  Scene scene;       // "morph.xml"
  Image background;  // "bk.png"
  Image overlay;     // "grumlefant.png"
  // WIDTH x HEIGHT scratch picture for the fade, written whole in every frame before it is read
  Image snapshot;

  Part2State() = default;
  Part2State(const Part2State&) = delete;
  Part2State& operator=(const Part2State&) = delete;
  ~Part2State();
};
extern Part2State part2;

void Part2Setup();
void Part2Frame();
void Part2CueA();
void Part2CueB();
void Part2Reset();
