// Text drawing with outline, shadow and colour ramps over the show's own 5 x 7 pixel font.
#pragma once

#include <string>

#include "content/picture.h"
#include "image/pixel_font.h"

// Looks of drawn text: each font pixel becomes a `scale` x `scale` block, coloured from `top`
// to `bottom` over the height of the line, with a dark outline and a drop shadow.
struct TextStyle {
  int scale = 3;
  int spacing = 1;  // blank font columns between characters
  Colour top{1, 1, 1, 1};
  Colour bottom{0.6, 0.7, 1, 1};
  Colour outline{0, 0, 0, 0.85};
  int shadow = 2;  // shadow offset in pixels, 0 for none
};

int TextWidth(const std::string& text, const TextStyle& style);
void DrawText(Picture& picture, int x, int y, const std::string& text, const TextStyle& style);
// Centred horizontally on the picture.
void DrawTextCentred(Picture& picture, int y, const std::string& text, const TextStyle& style);
