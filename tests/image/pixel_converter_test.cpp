// The eight row converters: hand-worked pixels, SSE2 against plain forms, and rows written with a
// pitch wider than the row.
#include "image/pixel_converter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/random_pixels.h"

namespace {

using testsupport::RandomPixels;

const PixelLayout& Layout(int bitCount, uint32_t red, uint32_t green, uint32_t blue) {
  for (const PixelLayout& layout : PixelLayouts())
    if (layout.bitCount == bitCount && layout.redMask == red && layout.greenMask == green &&
        layout.blueMask == blue)
      return layout;
  ADD_FAILURE() << "no layout";
  return PixelLayouts()[0];
}

}  // namespace

TEST(PixelConverter, HandWorkedPixels) {
  // 0x80123456: alpha 0x80, R 0x12, G 0x34, B 0x56. 0x00070307 has channels below every cut-off
  // and must come out 0 (truncation, not rounding). 0xFFFF0000 is pure red.
  struct Case {
    int bits;
    uint32_t r, g, b;
    uint32_t source;
    std::vector<uint8_t> bytes;  // memory order
  };
  const Case cases[] = {
      {32, 0xFF0000, 0xFF00, 0xFF, 0x80123456, {0x56, 0x34, 0x12, 0x80}},  // alpha kept
      {32, 0xFF, 0xFF00, 0xFF0000, 0x80123456, {0x12, 0x34, 0x56, 0x00}},  // top byte 0
      {24, 0xFF0000, 0xFF00, 0xFF, 0x80123456, {0x56, 0x34, 0x12}},
      {24, 0xFF, 0xFF00, 0xFF0000, 0x80123456, {0x12, 0x34, 0x56}},
      // (2 << 11) | (0x0D << 5) | 0x0A = 0x11AA
      {16, 0xF800, 0x07E0, 0x001F, 0x80123456, {0xAA, 0x11}},
      // (0x0A << 11) | (0x0D << 5) | 2 = 0x51A2
      {16, 0x001F, 0x07E0, 0xF800, 0x80123456, {0xA2, 0x51}},
      // (2 << 10) | (6 << 5) | 0x0A = 0x08CA
      {16, 0x7C00, 0x03E0, 0x001F, 0x80123456, {0xCA, 0x08}},
      // (0x0A << 10) | (6 << 5) | 2 = 0x28C2
      {16, 0x001F, 0x03E0, 0x7C00, 0x80123456, {0xC2, 0x28}},
      {16, 0xF800, 0x07E0, 0x001F, 0x00070307, {0x00, 0x00}},
      {16, 0x7C00, 0x03E0, 0x001F, 0x00070707, {0x00, 0x00}},
      {16, 0xF800, 0x07E0, 0x001F, 0xFFFFFFFF, {0xFF, 0xFF}},
      {16, 0x7C00, 0x03E0, 0x001F, 0xFFFFFFFF, {0xFF, 0x7F}},  // bit 15 stays 0
      {16, 0x001F, 0x03E0, 0x7C00, 0xFFFFFFFF, {0xFF, 0x7F}},
      {16, 0x7C00, 0x03E0, 0x001F, 0xFFFF0000, {0x00, 0x7C}},  // red-first: 0x7C00
      {16, 0x001F, 0x03E0, 0x7C00, 0xFFFF0000, {0x1F, 0x00}},  // blue-first: 0x001F
      {16, 0xF800, 0x07E0, 0x001F, 0xFFFF0000, {0x00, 0xF8}},
      {16, 0x001F, 0x07E0, 0xF800, 0xFFFF0000, {0x1F, 0x00}},
      {32, 0xFF, 0xFF00, 0xFF0000, 0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0x00}},
  };
  for (const Case& c : cases) {
    const PixelLayout& layout = Layout(c.bits, c.r, c.g, c.b);
    ASSERT_EQ(size_t(layout.bytesPerPixel), c.bytes.size());
    // Nine copies so that the SSE2 forms run their wide path as well as their tail.
    std::vector<uint32_t> source(9, c.source);
    for (PixelConverter converter : {layout.reference, layout.fast}) {
      std::vector<uint8_t> out(source.size() * c.bytes.size(), 0xEE);
      converter(source.data(), out.data(), int(source.size()));
      for (size_t i = 0; i < source.size(); ++i) {
        std::vector<uint8_t> pixel(out.begin() + i * c.bytes.size(), out.begin() + (i + 1) * c.bytes.size());
        EXPECT_EQ(pixel, c.bytes) << std::hex << "source " << c.source << " red mask " << c.r;
      }
    }
  }
}

TEST(PixelConverter, SelectConverterNeedsAnExactMatch) {
  for (const PixelLayout& layout : PixelLayouts()) {
    EXPECT_EQ(SelectConverter(layout.bitCount, layout.redMask, layout.greenMask, layout.blueMask),
              layout.fast);
  }
  struct Miss {
    int bits;
    uint32_t r, g, b;
  };
  const Miss misses[] = {
      {32, 0xF800, 0x07E0, 0x001F},      // 16-bit masks at 32 bits
      {16, 0xFF0000, 0xFF00, 0xFF},      // 32-bit masks at 16 bits
      {24, 0xFF000000, 0xFF0000, 0xFF00},
      {16, 0x7C00, 0x07E0, 0x001F},      // mixed 5-5-5 and 5-6-5
      {8, 0xE0, 0x1C, 0x03},
      {32, 0x00FF0000, 0x0000FF00, 0x00FF0000},
  };
  for (const Miss& m : misses) EXPECT_EQ(SelectConverter(m.bits, m.r, m.g, m.b), nullptr) << m.bits;
}

TEST(PixelConverter, FastFormsMatchPlainFormsOnRandomRows) {
  std::vector<uint32_t> source = RandomPixels(300, 12345);
  for (const PixelLayout& layout : PixelLayouts()) {
    // Every count up to a few vector widths, into a destination at every byte alignment.
    for (int count = 0; count <= 37; ++count) {
      for (int offset = 0; offset < 4; ++offset) {
        const uint32_t* src = source.data() + count;
        std::vector<uint8_t> plain(size_t(count) * 4 + 8, 0x5A), fast(plain);
        layout.reference(src, plain.data() + offset, count);
        layout.fast(src, fast.data() + offset, count);
        ASSERT_EQ(plain, fast) << layout.bitCount << "-bit red " << std::hex << layout.redMask << std::dec
                               << " count " << count << " offset " << offset;
      }
    }
    std::vector<uint8_t> plain(source.size() * 4), fast(source.size() * 4);
    layout.reference(source.data(), plain.data(), int(source.size()));
    layout.fast(source.data(), fast.data(), int(source.size()));
    EXPECT_EQ(plain, fast);
  }
}

TEST(PixelConverter, PitchWiderThanTheRowLeavesTheGapAlone) {
  const int width = 13, height = 4, gap = 7;
  const uint8_t fill = 0xA5;
  std::vector<uint32_t> source = RandomPixels(size_t(width) * height, 99);
  for (const PixelLayout& layout : PixelLayouts()) {
    const int rowBytes = width * layout.bytesPerPixel;
    const int pitch = rowBytes + gap;
    std::vector<uint8_t> surface(size_t(pitch) * height, fill);
    ConvertRows(layout.fast, source.data(), width, height, surface.data(), pitch);
    for (int y = 0; y < height; ++y) {
      std::vector<uint8_t> row(rowBytes);
      layout.reference(source.data() + y * width, row.data(), width);
      const uint8_t* line = surface.data() + size_t(y) * pitch;
      EXPECT_EQ(0, std::memcmp(line, row.data(), rowBytes)) << layout.bitCount << " row " << y;
      for (int i = rowBytes; i < pitch; ++i) ASSERT_EQ(line[i], fill) << layout.bitCount << " row " << y;
    }
  }
}
