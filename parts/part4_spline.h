// The fourth part, the spline: three textured meshes under an overlay, smeared every frame, flashed on beats.
#pragma once

#include "image/image.h"
#include "scene/scene.h"

// What the part's frames and cues change (the scene's own play state aside).
struct Part4Play {
  float flashT = 10.0f;  // seconds since the last beat; starts past the flash
};

struct Part4State : Part4Play {
  Scene scene;       // "spline.xml", at least three meshes
  Image background;  // "bk9.png"
  Image overlay;     // "tobrim.png"

  Part4State() = default;
  Part4State(const Part4State&) = delete;
  Part4State& operator=(const Part4State&) = delete;
  ~Part4State();
};
extern Part4State part4;

void Part4Setup();
void Part4Frame();
void Part4CueA();
void Part4Reset();
