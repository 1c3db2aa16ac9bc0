// The content's text renderer over the show's pixel font: outline, shadow and colour ramps.
#include "content/pixel_font.h"

int TextWidth(const std::string& text, const TextStyle& style) {
  if (text.empty()) return 0;
  // Width is one advance of (GLYPH_WIDTH + spacing) * scale per character, minus the trailing gap
  // after the last one; with a glyph width of 5 and the default style, "AB" gives 2 * 6 * 3 - 3 =
  // 33 pixels.
  return int(text.size()) * (GLYPH_WIDTH + style.spacing) * style.scale - style.spacing * style.scale;
}

void DrawText(Picture& picture, int x0, int y0, const std::string& text, const TextStyle& style) {
  const int s = style.scale;
  const int advance = (GLYPH_WIDTH + style.spacing) * s;
  // Three passes: shadow, outline, then the ramp-coloured face, each over the last.
  for (int pass = 0; pass < 3; ++pass) {
    // A zero shadow offset skips the shadow pass entirely, so no dark copy is drawn under the
    // text.
    if (pass == 0 && style.shadow == 0) continue;
    for (size_t i = 0; i < text.size(); ++i) {
      for (int row = 0; row < GLYPH_HEIGHT; ++row) {
        for (int column = 0; column < GLYPH_WIDTH; ++column) {
          if (!GlyphBit(text[i], column, row)) continue;
          const int bx = x0 + int(i) * advance + column * s, by = y0 + row * s;
          for (int dy = 0; dy < s; ++dy) {
            for (int dx = 0; dx < s; ++dx) {
              const int px = bx + dx, py = by + dy;
              if (pass == 0) {
                BlendOver(picture, px + style.shadow, py + style.shadow, {0, 0, 0, 0.55});
              } else if (pass == 1) {
                for (int oy = -1; oy <= 1; ++oy) {
                  // The outline is the 3 x 3 neighbourhood of every face pixel, so it reaches one
                  // pixel past the face. Neighbouring pixels overlap, so BlendOver is called
                  // several times on most outline pixels.
                  for (int ox = -1; ox <= 1; ++ox) BlendOver(picture, px + ox, py + oy, style.outline);
                }
              } else {
                // The ramp runs over the whole scaled line height: with a height of 7 and scale 3
                // the denominator is 20, so the top sub-row gets t = 0 and the last sub-row of the
                // last row gets 20 / 20 = 1.
                const double t = double(row * s + dy) / (GLYPH_HEIGHT * s - 1);
                Colour face = Mix(style.top, style.bottom, t);
                // A bright lip on the top edge of every font pixel.
                if (dy == 0 && !GlyphBit(text[i], column, row - 1)) face = Mix(face, {1, 1, 1, face.a}, 0.45);
                BlendOver(picture, px, py, face);
              }
            }
          }
        }
      }
    }
  }
}

void DrawTextCentred(Picture& picture, int y, const std::string& text, const TextStyle& style) {
  // Integer division rounds the left edge down, and text wider than the picture gets a negative x.
  DrawText(picture, (picture.width - TextWidth(text, style)) / 2, y, text, style);
}
