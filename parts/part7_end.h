// The seventh part, the end picture: one still image until the show ends.
#pragma once

#include "image/image.h"

struct Part7State {
  Image picture;  // "chopped.png"

  Part7State() = default;
  Part7State(const Part7State&) = delete;
  Part7State& operator=(const Part7State&) = delete;
  ~Part7State();
};
extern Part7State part7;

void Part7Setup();
void Part7Frame();
void Part7Reset();
