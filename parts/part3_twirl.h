// The third part, the twirl: a morphing env-mapped object drawn additively, smeared and flashed after beats.
#pragma once

#include "image/image.h"
#include "scene/scene.h"

// What the part's frames and cues change (the scene's own play state aside).
struct Part3Play {
  float clock = 0.0f;
  float smearT = 0.0f;  // seconds since the last beat
};

struct Part3State : Part3Play {
  Scene scene;       // "twirl1.xml"
  Image background;  // "bk4.png"

  Part3State() = default;
  Part3State(const Part3State&) = delete;
  Part3State& operator=(const Part3State&) = delete;
  ~Part3State();
};
extern Part3State part3;

void Part3Setup();
void Part3Frame();
void Part3CueA();
void Part3Reset();
