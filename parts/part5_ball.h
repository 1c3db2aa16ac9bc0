// The fifth part, the ball: a morphing ball whose camera jumps ahead on every cue, with flashes, inversions
// and a jittering smear, and the greetings over its first ten seconds.
#pragma once

#include "image/image.h"
#include "scene/scene.h"

// What the part's frames and cues change (the scene's own play state aside).
struct Part5Play {
  float clock = 0.0f;
  int jumpOn = 0;        // a cue arrived; the camera jumps on the next frame
  float flashT = 3.5f;   // seconds since the last flash cue
  float invertT = 3.7f;  // seconds since the last inversion cue
  float smearT = 33.2f;  // seconds since the last smear cue
};

struct Part5State : Part5Play {
  Scene scene;       // "ball.xml"
  Image background;  // "bk6.png"
  Image greetings;   // "greets.png"

  Part5State() = default;
  Part5State(const Part5State&) = delete;
  Part5State& operator=(const Part5State&) = delete;
  ~Part5State();
};
extern Part5State part5;

void Part5Setup();
void Part5Frame();
void Part5CueA();
void Part5CueB();
void Part5CueC();
void Part5CueD();
void Part5Reset();
