// Tests of the perspective projection.
#include "render/projection.h"

#include <gtest/gtest.h>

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

}  // namespace
