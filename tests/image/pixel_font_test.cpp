// The show's pixel font: glyph cells by hand, and text drawn into an image, clipped at its edges.
#include "image/pixel_font.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int CountSet(const std::vector<uint32_t>& pixels, uint32_t colour) {
  int count = 0;
  for (uint32_t p : pixels) count += p == colour;
  return count;
}

}  // namespace

TEST(PixelFont, GlyphCells) {
  struct Case {
    char c;
    int column, row;
    bool set;
  } cases[] = {
      {'A', 0, 0, false}, {'A', 1, 0, true},  {'A', 4, 3, true},  {'A', 2, 6, false},
      {'a', 1, 0, true},  {'a', 0, 0, false},  // lower case draws as the capital
      {'1', 2, 0, true},  {'1', 1, 6, true},  {'1', 0, 3, false},
      {'-', 0, 3, true},  {'-', 0, 2, false}, {':', 1, 1, true},  {'.', 1, 6, true},
      {'~', 2, 3, false}, {'_', 0, 6, false},  // unknown characters are blank
      {'A', 5, 3, false}, {'A', -1, 3, false}, {'A', 1, 7, false}, {'A', 1, -1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(GlyphBit(c.c, c.column, c.row), c.set) << c.c << " " << c.column << "," << c.row;
}

TEST(PixelFont, TextIsDrawnCellByCellAndClippedToTheImage) {
  constexpr uint32_t INK = 0xFF123456u;
  std::vector<uint32_t> pixels(20 * 10, 0);
  const Image image{20, 10, pixels.data(), 0};
  // "1-": ten cells of the one, five of the dash, six pixels on per character.
  EXPECT_EQ(DrawPixelText(image, 1, 2, "1-", INK), 1 + 2 * GLYPH_ADVANCE);
  EXPECT_EQ(CountSet(pixels, INK), 15);
  EXPECT_EQ(pixels[size_t(2 * 20 + 3)], INK);   // the one's top cell, column 2 of the glyph
  EXPECT_EQ(pixels[size_t(5 * 20 + 7)], INK);   // the dash, row 3, from column 7
  EXPECT_EQ(pixels[size_t(5 * 20 + 11)], INK);
  EXPECT_EQ(pixels[size_t(5 * 20 + 12)], 0u);

  // Half off the left and bottom edges: only the cells inside are drawn, nothing outside.
  std::vector<uint32_t> small(8 * 4, 0);
  const Image corner{8, 4, small.data(), 0};
  DrawPixelText(corner, -2, 0, "-", INK);
  EXPECT_EQ(CountSet(small, INK), 3);
  EXPECT_EQ(small[size_t(3 * 8 + 0)], INK);
  EXPECT_EQ(small[size_t(3 * 8 + 2)], INK);
  DrawPixelText(corner, 3, -6, "1", INK);  // only the base row, three cells, at row 0
  EXPECT_EQ(CountSet(small, INK), 6);
  DrawPixelText(Image{}, 0, 0, "NO PIXELS", INK);
}
