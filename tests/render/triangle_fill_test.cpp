// Tests of the triangle set-up, span loops and their safety checks, on small targets built in code.
#include "render/triangle_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t BACKGROUND = 0xDEADBEEF;

// An owned pixel block with an Image view of it.
struct Pixels {
  std::vector<uint32_t> data;
  Image image;
  Pixels(int width, int height, uint32_t fill) : data(size_t(width) * height, fill) {
    image.width = width;
    image.height = height;
    image.pixels = data.data();
  }
  uint32_t At(int x, int y) const { return data[size_t(y) * image.width + x]; }
};

// A 256 x 256 texture whose texel value is its own index, so every written pixel names its texel.
Pixels IndexTexture() {
  Pixels t(256, 256, 0);
  for (uint32_t i = 0; i < 65536; ++i) t.data[i] = i;
  return t;
}

RenderVertex Corner(float sx, float sy, float u, float v, float lu = 0, float lv = 0) {
  RenderVertex c;
  c.sx = sx;
  c.sy = sy;
  c.u = u;
  c.v = v;
  c.lu = lu;
  c.lv = lv;
  return c;
}

RenderTriangle Triangle(const RenderVertex& a, const RenderVertex& b, const RenderVertex& c) {
  RenderTriangle t;
  t.v[0] = a;
  t.v[1] = b;
  t.v[2] = c;
  return t;
}

FillMode Mode(Image target, int blend = COMBINE_COPY, int lightmapBlend = COMBINE_MODULATE) {
  FillMode m;
  m.target = target;
  m.blendMode = blend;
  m.lightmapBlend = lightmapBlend;
  return m;
}

// The worked triangle: AC is the vertical left side at x = 10, B sticks out to x = 30 at row 20,
// u runs 1 texel per column, v 1 texel per row.
const RenderVertex WORKED[3] = {Corner(10, 10, 0, 0), Corner(30, 20, 20, 10), Corner(10, 30, 0, 20)};

TEST(TexturedFill, WorkedTriangleInEveryCornerOrder) {
  const Pixels texture = IndexTexture();
  const std::array<std::array<int, 3>, 6> orders = {
      {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}};
  for (const auto& o : orders) {
    SCOPED_TRACE(testing::Message() << o[0] << o[1] << o[2]);
    Pixels frame(64, 64, BACKGROUND);
    FillTexturedTriangle(Mode(frame.image), texture.image,
                         Triangle(WORKED[o[0]], WORKED[o[1]], WORKED[o[2]]));
    // rows 10..29; row y spans 2 * min(y - 10, 30 - y) columns from x = 10, reading texel
    // (x - 10, y - 10); row 10 is empty and row 30 is not drawn
    for (int y = 0; y < 64; ++y) {
      const int n = (y >= 10 && y < 30) ? 2 * std::min(y - 10, 30 - y) : 0;
      for (int x = 0; x < 64; ++x) {
        const uint32_t expected = (x >= 10 && x < 10 + n) ? uint32_t((y - 10) * 256 + (x - 10)) : BACKGROUND;
        ASSERT_EQ(frame.At(x, y), expected) << "x " << x << " y " << y;
      }
    }
    EXPECT_EQ(frame.At(11, 11), 257u);
    EXPECT_EQ(frame.At(29, 20), 2579u);
    EXPECT_EQ(frame.At(27, 19), 9u * 256 + 17);
    EXPECT_EQ(frame.At(28, 19), BACKGROUND);
  }
}

}  // namespace
