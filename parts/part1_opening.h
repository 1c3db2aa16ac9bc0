// The first part, the opening: a textured object over a background, snapping to its negative on every bar.
#pragma once

#include "image/image.h"
#include "scene/scene.h"

// What the part's frames and cues change (the scene's own play state aside).
struct Part1Play {
  float clock = 0.0f;
  int invertOn = 1;     // the inversion fade is running
  float invertT = 0.0f; // seconds since the inversion fade began
  int pushOn = 1;       // a push happened; its motion restart is applied at the end of the next frame
  float push = 1.0f;    // added to the first object's z every frame
};

struct Part1State : Part1Play {
  Scene scene;       // "cumball.xml"
  Image background;  // "bk2.png"
  Image logo1;       // "madeby.png", the first 4 s
  Image logo2;       // "trobb.png", from 4 s to 12 s

  Part1State() = default;
  Part1State(const Part1State&) = delete;
  Part1State& operator=(const Part1State&) = delete;
  ~Part1State();
};
extern Part1State part1;

void Part1Setup();
void Part1Frame();
void Part1CueA();
void Part1CueB();
void Part1CueC();
void Part1Reset();
