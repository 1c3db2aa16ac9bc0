// Tests of the perspective projection.
#include "render/projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "render/render_state.h"

namespace {

TEST(ProjectVertexTest, CentreFocalLengthAndTheCornerAtTheEye) {
  render = RenderState{};
  struct Case {
    float x, y, z;
    float sx, sy;
  };
  const Case cases[] = {
      {0, 0, 5, 256, 128},
      {1, 1, 256, 257, 129},
      {-2, 3, 2, 0, 512},     // y grows downward on screen: no sign flip
      {1, 1, 0, 0, -128},     // z = 0 is taken as d = -1: mirrored around the centre
      {1, -1, -2, 128, 256},  // negative depths project mirrored too
  };
  for (const Case& c : cases) {
    RenderVertex v;
    v.x = c.x, v.y = c.y, v.z = c.z;
    ProjectVertex(v);
    EXPECT_EQ(v.sx, c.sx) << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(v.sy, c.sy) << c.x << " " << c.y << " " << c.z;
  }
  // Scale applies after the centre is added.
  render.scaleX = 2.0f;
  RenderVertex v;
  v.x = 1, v.y = 0, v.z = 256;
  ProjectVertex(v);
  EXPECT_EQ(v.sx, 514.0f);
  render = RenderState{};
}

// The three corners side by side against the plain projection, bit for bit, with corners at the
// eye (+0 and -0), behind it, NaN and infinities, under several projection settings. Fields other
// than sx, sy are left alone.
TEST(ProjectTriangleTest, MatchesProjectCornerBitForBit) {
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const float specials[] = {0.0f, -0.0f, NAN, INFINITY, -INFINITY, 1e-38f, 1e30f};
  for (int n = 0; n < 20000; ++n) {
    Projection p;
    if (n % 3 == 1) p = Projection{300.0f, 100.0f, 50.0f, 1.5f, 0.75f};
    if (n % 3 == 2) p = Projection{unit(rng) * 500.0f, 7.0f, -3.0f, unit(rng), unit(rng)};
    RenderTriangle plain;
    for (int k = 0; k < 3; ++k) {
      RenderVertex& v = plain.v[k];
      v.x = unit(rng) * 50.0f;
      v.y = unit(rng) * 50.0f;
      v.z = unit(rng) * 60.0f + 20.0f;
      v.u = float(n), v.clipDist = float(k);
      if (rng() % 11 == 0) (&v.x)[rng() % 3] = specials[rng() % 7];
    }
    RenderTriangle wide = plain;
    for (RenderVertex& v : plain.v) ProjectCorner(p, v);
    ProjectTriangle(p, wide);
    ASSERT_EQ(std::memcmp(&plain, &wide, sizeof plain), 0) << n;
  }
}

}  // namespace
