// Tests of clipping, fanning, the strict screen test and the choice of rasterizer.
#include "render/renderer.h"
#include "render/triangle_dispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "render/flush.h"
#include "tests/support/render_fixture.h"

namespace {

class DispatchTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    Record();
  }
  static bool Strict(const RenderVertex& v) {
    return 0 < v.sx && v.sx < WIDTH - 1 && 0 < v.sy && v.sy < HEIGHT - 1;
  }
};

TEST_F(DispatchTest, InsideTriangleReachesTheRasterizerUnchanged) {
  const int tex = AddTexture(0xFF000000u);
  const RenderVertex a = AtScreen(100, 50), b = AtScreen(200, 60), c = AtScreen(120, 150);
  AddTriangle(a, b, c, tex);
  FlushFrame();
  ASSERT_EQ(sinkCalls.size(), 1u);
  const SinkCall& call = sinkCalls[0];
  EXPECT_EQ(call.kind, SinkCall::TEXTURED);
  EXPECT_EQ(call.texturePixels, render.textures.slots[tex].image.pixels);
  const RenderVertex* expected[3] = {&a, &b, &c};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(call.triangle.v[k].x, expected[k]->x) << k;
    EXPECT_EQ(call.triangle.v[k].y, expected[k]->y) << k;
    EXPECT_EQ(call.triangle.v[k].sx, triangleList.slots[0].v[k].sx) << k;
  }
}

TEST_F(DispatchTest, TextureAndLightmapChooseTheRasterizer) {
  for (int i = 0; i < 6; ++i) AddTexture(0xFF000000u + (uint32_t(i) << 16));
  AddTriangle(AtScreen(10, 10), AtScreen(50, 10), AtScreen(10, 50), 3, -1);
  AddTriangle(AtScreen(60, 10), AtScreen(90, 10), AtScreen(60, 50), 3, 5);
  AddTriangle(AtScreen(100, 10), AtScreen(150, 10), AtScreen(100, 50), -1, 5, 1);
  FlushFrame();
  ASSERT_EQ(sinkCalls.size(), 3u);
  EXPECT_EQ(sinkCalls[0].kind, SinkCall::TEXTURED);
  EXPECT_EQ(sinkCalls[0].texturePixels, render.textures.slots[3].image.pixels);
  EXPECT_EQ(sinkCalls[1].kind, SinkCall::LIGHTMAPPED);
  EXPECT_EQ(sinkCalls[1].texturePixels, render.textures.slots[3].image.pixels);
  EXPECT_EQ(sinkCalls[1].lightmapPixels, render.textures.slots[5].image.pixels);
  // No texture: an outline only, in opaque white.
  EXPECT_EQ(sinkCalls[2].kind, SinkCall::WIRE);
  EXPECT_EQ(sinkCalls[2].colour, 0xFFFFFFFFu);
}

// Only a registered 256 x 256 texture (and lightmap, when one is bound) can be filled from.
TEST_F(DispatchTest, UndrawableBindingsAreNotFilled) {
  const int good = AddTexture();
  const int small = AddTexture(0, 128, 128);
  const int wide = AddTexture(0, 512, 128);
  struct Case {
    int texture, lightmap;
    bool filled;
  };
  const Case cases[] = {{good, -1, true},  {small, -1, false}, {wide, -1, false},
                        {good, small, false}, {7, -1, false},   {-2, -1, false},
                        {good, 99, false},  {good, -5, false},  {good, good, true}};
  for (const Case& c : cases) {
    BeginFrame();
    sinkCalls.clear();
    AddTriangle(AtScreen(10, 10), AtScreen(50, 10), AtScreen(10, 50), c.texture, c.lightmap, 1);
    FlushFrame();
    EXPECT_EQ(Count(SinkCall::TEXTURED) + Count(SinkCall::LIGHTMAPPED), c.filled ? 1 : 0)
        << c.texture << " " << c.lightmap;
    EXPECT_EQ(Count(SinkCall::WIRE), 1) << c.texture << " " << c.lightmap;
  }
}

TEST_F(DispatchTest, CornerBeyondTheRightPlaneGivesTwoFanTriangles) {
  const int tex = AddTexture();
  AddTriangle(AtScreen(400, 50), AtScreen(600, 100), AtScreen(400, 150), tex, -1, 1);
  FlushFrame();
  ASSERT_EQ(Count(SinkCall::TEXTURED), 2);
  ASSERT_EQ(Count(SinkCall::WIRE), 2);
  const RenderTriangle& first = sinkCalls[0].triangle;
  const RenderTriangle& second = sinkCalls[2].triangle;
  // Fan from corner 0: (c0, c1, c2) and (c0, c2, c3); the fill comes before its outline.
  EXPECT_EQ(sinkCalls[1].kind, SinkCall::WIRE);
  EXPECT_EQ(second.v[0].sx, first.v[0].sx);
  EXPECT_EQ(second.v[1].sx, first.v[2].sx);
  EXPECT_EQ(second.v[1].sy, first.v[2].sy);
  // The clipped corners sit on the right plane, a hair inside the frame.
  EXPECT_NEAR(first.v[1].sx, 510.949, 0.01);
  EXPECT_NEAR(first.v[2].sx, 510.949, 0.01);
  EXPECT_LT(first.v[2].sx, 511.0f);
  EXPECT_EQ(first.v[0].sx, triangleList.slots[0].v[0].sx);
}

// Its only on-screen corner at sx = 0.5 got it through the flush; the left plane removes it.
TEST_F(DispatchTest, SlimTriangleLeftOfTheLeftPlaneVanishes) {
  const int tex = AddTexture();
  AddTriangle(AtScreen(0.5f, 100), AtScreen(-50, 150), AtScreen(-50, 50), tex, -1, 1);
  FlushFrame();
  EXPECT_EQ(sortList.count, 1);
  EXPECT_TRUE(sinkCalls.empty());
}

// With planes that keep everything, the strict test alone decides, per fan triangle.
TEST_F(DispatchTest, StrictScreenTestAtTheEdges) {
  for (ClipPlane& p : render.clipPlanes) p = ClipPlane{0, 0, 0, 0};
  struct Case {
    float sx, sy;
    bool drawn;
  };
  const Case cases[] = {{0, 100, false},       {0.01f, 100, true},  {510.99f, 100, true},
                        {511, 100, false},     {100, 0, false},     {100, 0.01f, true},
                        {100, 254.99f, true},  {100, 255, false}};
  const int tex = AddTexture();
  for (const Case& c : cases) {
    BeginFrame();
    sinkCalls.clear();
    // The probe corner with two corners well inside, wound clockwise.
    const float dx = c.sx > 256 ? -40.0f : 40.0f;
    const float dy = c.sy > 128 ? -40.0f : 40.0f;
    RenderVertex p0 = AtScreen(c.sx, c.sy), p1 = AtScreen(c.sx + dx, c.sy),
                 p2 = AtScreen(c.sx, c.sy + dy);
    if (dx * dy < 0) std::swap(p1, p2);
    AddTriangle(p0, p1, p2, tex);
    FlushFrame();
    ASSERT_EQ(sortList.count, 1) << c.sx << " " << c.sy;
    EXPECT_EQ(Count(SinkCall::TEXTURED), c.drawn ? 1 : 0) << c.sx << " " << c.sy;
  }
}

TEST_F(DispatchTest, ClippedQuadIsOutlinedWithItsDiagonal) {
  TriangleSinksReset();  // the real outliner, into the frame
  AddTriangle(AtScreen(300, 40), AtScreen(700, 120), AtScreen(300, 200), -1, -1, 1);
  FlushFrame();
  const uint32_t* px = FrameBuffer.pixels;
  // Corner 0 stays where it was: (300, 40); c2 is the lower crossing on the right plane.
  EXPECT_EQ(px[40 * WIDTH + 300], 0xFFFFFFFFu);
  int whiteOnRightEdge = 0;
  for (int y = 0; y < HEIGHT; ++y) whiteOnRightEdge += px[y * WIDTH + 510] == 0xFFFFFFFFu;
  EXPECT_GT(whiteOnRightEdge, 10);  // the edge along the clip plane, one pixel inside
  for (int y = 0; y < HEIGHT; ++y) EXPECT_EQ(px[y * WIDTH + 511], 0u) << y;
  // The polygon is (300, 40), the two crossings at x 510 (rows about 82 and 158), (300, 200).
  // The diagonal from corner 0 to the lower crossing runs through the inside: column 400 has
  // three white pixels (upper edge, diagonal, lower edge), all three lines mostly horizontal.
  int whiteInColumn = 0;
  for (int y = 0; y < HEIGHT; ++y) whiteInColumn += px[y * WIDTH + 400] == 0xFFFFFFFFu;
  EXPECT_EQ(whiteInColumn, 3);
  EXPECT_TRUE(BandsAreBlack());
}

// Whatever the corners (NaN, infinities, huge values, corners at the eye), every triangle that
// reaches a rasterizer or the outliner is strictly inside the frame and no fan is longer than four.
TEST_F(DispatchTest, OnlyStrictlyInsideTrianglesAreHandedOver) {
  const int tex = AddTexture();
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> coord(-700.0f, 700.0f);
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, 0.0f};
  for (int batch = 0; batch < 4; ++batch) {
    BeginFrame();
    sinkCalls.clear();
    for (int i = 0; i < 20000; ++i) {
      RenderVertex v[3];
      for (RenderVertex& c : v) {
        c.x = coord(rng);
        c.y = coord(rng);
        c.z = coord(rng) + 300.0f;
        if (rng() % 16 == 0) c.x = specials[rng() % 6];
        if (rng() % 16 == 0) c.y = specials[rng() % 6];
        if (rng() % 16 == 0) c.z = specials[rng() % 6];
      }
      AddTriangle(v[0], v[1], v[2], tex, -1, 1);
    }
    FlushFrame();
    ASSERT_GT(sinkCalls.size(), 100u);
    for (const SinkCall& call : sinkCalls) {
      for (const RenderVertex& c : call.triangle.v) {
        ASSERT_TRUE(Strict(c)) << c.sx << " " << c.sy;
      }
    }
  }
}

}  // namespace
