// Tests of single-plane polygon clipping.
#include "render/clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "base/simd.h"

namespace {

RenderVertex Corner(float x, float y, float z, float u = 0) {
  RenderVertex v;
  v.x = x, v.y = y, v.z = z;
  v.u = u, v.v = 2 * u, v.lu = 3 * u, v.lv = 4 * u;
  v.nx = 9;  // not interpolated
  return v;
}

const ClipPlane KEEP_X_ABOVE_1{1, 0, 0, 1};  // inside when x >= 1

TEST(PlaneDistanceTest, SumsZThenYThenX) {
  const ClipPlane p{2, 3, 4, 0};
  EXPECT_EQ(PlaneDistance(p, Corner(1, 10, 100)), 432.0f);
  // nz*z + ny*y first: 1e8 - 1e8 = 0, then + 1: exactly 1 (x first would lose the 1).
  const ClipPlane q{1, 1, 1, 0};
  EXPECT_EQ(PlaneDistance(q, Corner(1, -1e8f, 1e8f)), 1.0f);
}

TEST(ClipPolygonTest, InsideUnchangedOutsideEmpty) {
  RenderVertex in[3] = {Corner(2, 0, 0, 1), Corner(3, 0, 0, 2), Corner(2, 1, 0, 3)};
  RenderVertex out[CLIP_MAX_CORNERS];
  int n = -1;
  ClipPolygon(KEEP_X_ABOVE_1, in, 3, out, n);
  ASSERT_EQ(n, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out[i].x, in[i].x);
    EXPECT_EQ(out[i].u, in[i].u);
    EXPECT_EQ(out[i].nx, 9.0f);  // whole records are copied
  }
  EXPECT_EQ(in[1].clipDist, 3.0f);
  RenderVertex away[3] = {Corner(0, 0, 0), Corner(-1, 0, 0), Corner(0, 5, 0)};
  ClipPolygon(KEEP_X_ABOVE_1, away, 3, out, n);
  EXPECT_EQ(n, 0);
  ClipPolygon(KEEP_X_ABOVE_1, away, 0, out, n);
  EXPECT_EQ(n, 0);
}

// Corner 1 outside: the output is c0, the crossing on (0,1), the crossing on (1,2), c2; the
// attributes are interpolated with the parameter of the crossing.
TEST(ClipPolygonTest, OneCornerOutsideGivesFourCornersInOrder) {
  RenderVertex in[3] = {Corner(3, 0, 0, 10), Corner(-1, 4, 0, 20), Corner(3, 8, 0, 30)};
  RenderVertex out[CLIP_MAX_CORNERS];
  int n = 0;
  ClipPolygon(KEEP_X_ABOVE_1, in, 3, out, n);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(out[0].u, 10.0f);
  EXPECT_EQ(out[1].x, 1.0f);  // t = (3 - 1) / (3 - -1) = 0.5
  EXPECT_EQ(out[1].y, 2.0f);
  EXPECT_EQ(out[1].u, 15.0f);
  EXPECT_EQ(out[1].v, 30.0f);
  EXPECT_EQ(out[1].lu, 45.0f);
  EXPECT_EQ(out[1].lv, 60.0f);
  EXPECT_EQ(out[1].nx, 0.0f);  // new corners carry only the interpolated fields
  EXPECT_EQ(out[2].x, 1.0f);
  EXPECT_EQ(out[2].y, 6.0f);
  EXPECT_EQ(out[2].u, 25.0f);
  EXPECT_EQ(out[3].u, 30.0f);
}

// The closing edge is interpolated from corner 0 toward the last corner.
TEST(ClipPolygonTest, ClosingEdgeRunsFromCornerZero) {
  RenderVertex in[3] = {Corner(-2, 0, 0, 0), Corner(3, 0, 0, 10), Corner(3, 1, 0, 20)};
  RenderVertex out[CLIP_MAX_CORNERS];
  int n = 0;
  ClipPolygon(KEEP_X_ABOVE_1, in, 3, out, n);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(out[0].x, 1.0f);  // crossing of (0,1), t = 3/5
  EXPECT_FLOAT_EQ(out[0].u, 6.0f);
  EXPECT_EQ(out[1].u, 10.0f);
  EXPECT_EQ(out[2].u, 20.0f);
  EXPECT_EQ(out[3].x, 1.0f);  // crossing of (2,0): from corner 0, t = (-2 - 1) / (-2 - 3) = 0.6
  EXPECT_FLOAT_EQ(out[3].u, 12.0f);
  EXPECT_FLOAT_EQ(out[3].y, 0.6f);
}

TEST(ClipPolygonTest, NearPlaneCutsAtItsThreshold) {
  const ClipPlane nearPlane{0, 0, 1, -10};
  RenderVertex in[3] = {Corner(0, 0, 10), Corner(1, 0, -30), Corner(0, 1, 10)};
  RenderVertex out[CLIP_MAX_CORNERS];
  int n = 0;
  ClipPolygon(nearPlane, in, 3, out, n);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(out[1].z, -10.0f);
  EXPECT_EQ(out[2].z, -10.0f);
}

// A zig-zag polygon crossing the plane at every edge doubles in the clip; the output capacity
// is honoured whatever the input.
TEST(ClipPolygonTest, OutputNeverExceedsItsCapacity) {
  RenderVertex in[8];
  for (int i = 0; i < 8; ++i) in[i] = Corner(i % 2 ? 0.0f : 2.0f, float(i), 0);
  RenderVertex out[CLIP_MAX_CORNERS];
  int n = 0;
  ClipPolygon(KEEP_X_ABOVE_1, in, 8, out, n);
  EXPECT_EQ(n, 12);  // 4 inside corners and 8 crossings
  ClipPolygon(KEEP_X_ABOVE_1, in, 8, out, n, 5);
  EXPECT_EQ(n, 5);
}

// The dispatch's shortcut for triangles inside every plane must give exactly what the five passes
// give, bit for bit (clipDist included), on random corners: mostly inside the view, some
// straddling the side and near planes, some with NaN and infinite coordinates.
TEST(ClipTriangleTest, InsideTrianglesComeBackUnchangedButForTheLeftDistance) {
  ClipPlane planes[5];
  BuildClipPlanes(planes, 512, 256, 256.0f, 1.0f);
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const float specials[] = {NAN, INFINITY, -INFINITY, 0.0f, -0.0f, 1.0f};
  int unclippedCount = 0;
  int clippedCount = 0;
  for (int n = 0; n < 20000; ++n) {
    RenderTriangle t;
    // Wider spreads put more corners outside the side planes.
    const float spread = n % 4 == 0 ? 2.5f : 0.9f;
    for (RenderVertex& v : t.v) {
      v.z = 0.5f + 40.0f * (unit(rng) + 1.0f);
      v.x = unit(rng) * v.z * spread;
      v.y = unit(rng) * v.z * 0.5f * spread;
      v.u = unit(rng) * 255, v.v = unit(rng) * 255, v.lu = unit(rng), v.lv = unit(rng);
      v.nx = unit(rng), v.sx = unit(rng), v.clipDist = unit(rng);
      if (n % 97 == 0) (&v.x)[rng() % 3] = specials[rng() % 6];
    }
    RenderVertex clipped[CLIP_MAX_CORNERS];
    float leftDistance[3];
    const bool unclipped = InsideAllPlanes(planes, t, leftDistance);
    const int count = ClipTriangle(planes, t, clipped);
    if (unclipped) {
      // The given corners with clipDist the left plane's distance, as the last pass leaves it.
      ASSERT_EQ(count, 3) << n;
      for (int k = 0; k < 3; ++k) {
        RenderVertex given = t.v[k];
        given.clipDist = leftDistance[k];
        ASSERT_EQ(std::memcmp(&given, &clipped[k], sizeof(RenderVertex)), 0) << n;
      }
    }
    (unclipped ? unclippedCount : clippedCount)++;
  }
  // Both paths were exercised.
  EXPECT_GT(unclippedCount, 1000);
  EXPECT_GT(clippedCount, 1000);
}

// The side-by-side inside test against the plain one: the same answer, and when inside the same
// left-plane distances, on corners around every plane with NaN and infinities mixed in, for the
// show's planes and for planes with thresholds other than 0.
TEST(InsideAllPlanesTest, Sse2MatchesScalar) {
  if (!QV_SIMD_SSE2) GTEST_SKIP() << "built without the SSE2 forms";
  ClipPlane planes[2][5];
  BuildClipPlanes(planes[0], 511, 255, 256.0f, -10.0f);
  BuildClipPlanes(planes[1], 300, 200, 150.0f, 2.0f);
  for (int i = 0; i < 4; ++i) planes[1][i].threshold = 0.25f * float(i) - 0.3f;
  std::mt19937 rng(12);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const float specials[] = {NAN, INFINITY, -INFINITY, 0.0f, -0.0f, 1e30f};
  int inside = 0;
  int outside = 0;
  for (int n = 0; n < 40000; ++n) {
    const ClipPlane* p = planes[n % 2];
    RenderTriangle t;
    for (RenderVertex& v : t.v) {
      v.z = 45.0f * unit(rng) + 35.0f;
      v.x = unit(rng) * v.z * 1.1f;
      v.y = unit(rng) * v.z * 0.55f;
      if (n % 37 == 0) (&v.x)[rng() % 3] = specials[rng() % 6];
    }
    float wide[3];
    float plain[3];
    const bool wideInside = InsideAllPlanes(p, t, wide);
    ASSERT_EQ(wideInside, InsideAllPlanesScalar(p, t, plain)) << n;
    if (wideInside) {
      ASSERT_EQ(std::memcmp(wide, plain, sizeof wide), 0) << n;
    }
    (wideInside ? inside : outside)++;
  }
  EXPECT_GT(inside, 5000);
  EXPECT_GT(outside, 5000);
}

}  // namespace
