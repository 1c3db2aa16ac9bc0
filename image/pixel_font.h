// The show's own 5 x 7 pixel font (capitals, digits, some punctuation) and plain text drawing.
#pragma once

#include <cstdint>
#include <string_view>

#include "image/image.h"

constexpr int GLYPH_WIDTH = 5;
constexpr int GLYPH_HEIGHT = 7;
constexpr int GLYPH_ADVANCE = GLYPH_WIDTH + 1;  // one blank column between characters

// Whether the cell (column, row) of the glyph for `c` is set; lower case draws as capitals,
// unknown characters and cells outside the glyph are blank.
bool GlyphBit(char c, int column, int row);

// Draws text with its top-left corner at (x, y), every font cell one pixel of `colour`, clipped to
// the image. Returns the x just after the text.
int DrawPixelText(Image image, int x, int y, std::string_view text, uint32_t colour);
