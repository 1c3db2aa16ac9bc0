// The sixth part, the particles: a morphing scene drawn additively, a helix swarm of sprites, a pulsing
// inversion and white flashes on the beats.
#pragma once

#include "image/image.h"
#include "scene/sprites.h"
#include "scene/scene.h"

constexpr int PART6_SPRITES = 500;        // moved every frame
constexpr int PART6_DRAWN_SPRITES = 250;  // of which the first ones are drawn

// What the part's frames and cues change (the scene's own play state aside). Set-up gives the
// sprites their textures, speeds and radii; the frames move them.
struct Part6Play {
  Sprite sprites[PART6_SPRITES];
  float clock = 0.0f;
  float flashT = 3.14f;  // seconds since the last flash cue
  int spritesOn = 0;     // the swarm moves (from the first cue of the part)
  int jumpOn = 0;        // a track-4 cue arrived; the first object jumps on the next frame

  Part6Play();
};

struct Part6State : Part6Play {
  Scene scene;        // "org.xml"
  Image background;   // "bk7.png"
  SceneTexture spriteTexture;  // "partikkel.png"

  Part6State() = default;
  Part6State(const Part6State&) = delete;
  Part6State& operator=(const Part6State&) = delete;
  ~Part6State();
};
extern Part6State part6;

void Part6Setup();
void Part6Frame();
void Part6CueA();
void Part6CueB();
void Part6CueC();
void Part6Reset();
