// Tests of the matrix helpers, the modelview calls and the point transform.
#include "render/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

class MatrixTest : public ::testing::Test {
 protected:
  // MatrixReset runs before and after each test so the global matrices state never carries over
  // between tests.
  void SetUp() override { MatrixReset(); }
  void TearDown() override { MatrixReset(); }
};

// Runs a point through the current modelview into a fresh vertex; only its x, y and z are checked.
RenderVertex Apply(float x, float y, float z) {
  RenderVertex v;
  TransformPosition(matrices.modelview, v, x, y, z);
  return v;
}

TEST_F(MatrixTest, DegreesUseThreePointOneFour) {
  // DEG_TO_RAD is 3.14 / 180, so 360 degrees become 6.28 radians, whose cosine is just under 1 and
  // whose sine is not 0.
  EXPECT_EQ(DEG_TO_RAD, 0.017444444444444446);
  // A full turn is 6.28 radians: not quite back to the start.
  Matrix4 m;
  MatRotationX(m, 360.0f);
  EXPECT_EQ(m[5], float(std::cos(6.28)));
  EXPECT_NE(m[6], 0.0f);
}

// The worked examples: 90 degrees are 1.57 radians, so the quarter turns miss by cos 1.57.
TEST_F(MatrixTest, QuarterTurnsAboutEachAxis) {
  struct Case {
    float ax, ay, az;
    float px, py, pz;
    float ex, ey, ez;
  };
  const float c = float(std::cos(1.57));  // about 0.0008
  const float s = float(std::sin(1.57));
  // Worked numbers: (0,1,0) turned 90 degrees about x gives (0, c, s), (1,0,0) about z gives (c,
  // -s, 0) and about y gives (c, 0, s); exact equality holds because the expected values use the
  // same float cos and sin of 1.57.
  const Case cases[] = {
      {90, 0, 0, 0, 1, 0, 0, c, s},
      {0, 0, 90, 1, 0, 0, c, -s, 0},
      {0, 90, 0, 1, 0, 0, c, 0, s},
  };
  for (const Case& k : cases) {
    LoadIdentity();
    Rotate(k.ax, k.ay, k.az);
    const RenderVertex v = Apply(k.px, k.py, k.pz);
    EXPECT_EQ(v.x, k.ex) << k.ax << " " << k.ay << " " << k.az;
    EXPECT_EQ(v.y, k.ey) << k.ax << " " << k.ay << " " << k.az;
    EXPECT_EQ(v.z, k.ez) << k.ax << " " << k.ay << " " << k.az;
  }
  EXPECT_NEAR(c, 0.0008, 0.00001);
}

TEST_F(MatrixTest, TranslateMirrorsYAndZ) {
  LoadIdentity();
  // Translate negates y and z, so (1,2,3) moves the origin to (1,-2,-3), and the scratch matrix
  // holds the translation in elements 12 to 14.
  Translate(1, 2, 3);
  RenderVertex v = Apply(0, 0, 0);
  EXPECT_EQ(v.x, 1.0f);
  EXPECT_EQ(v.y, -2.0f);
  EXPECT_EQ(v.z, -3.0f);
  EXPECT_EQ(matrices.translationScratch[13], -2.0f);

  LoadIdentity();
  // Translating +1 and then -1 along x must cancel exactly back to the identity, with no rounding
  // left behind.
  Translate(1, 0, 0);
  Translate(-1, 0, 0);
  // A default-constructed Matrix4 is the identity, as used throughout these tests.
  const Matrix4 identity;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(matrices.modelview[i], identity[i]) << i;
}

// Rotate appends z, then y, then x: a point is turned about z first.
TEST_F(MatrixTest, RotateAppliesZThenYThenX) {
  LoadIdentity();
  Rotate(30, 50, 70);
  Matrix4 expected;
  Matrix4 rx, ry, rz;
  MatRotationX(rx, 30);
  MatRotationY(ry, 50);
  MatRotationZ(rz, 70);
  // The expected product is built as identity times Rz, then Ry, then Rx, in the order Rotate is
  // claimed to append them; the match is checked bit for bit.
  MatMultiply(expected, rz);
  MatMultiply(expected, ry);
  MatMultiply(expected, rx);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(matrices.modelview[i], expected[i]) << i;
  // The same thing point by point, with the documented per-axis formulas (z first).
  const double a = 30 * DEG_TO_RAD, b = 50 * DEG_TO_RAD, g = 70 * DEG_TO_RAD;
  double x = 1, y = 2, z = 3;
  // Double-precision reference: turn about z, then about y, then about x; the 1e-5 tolerance
  // covers the float matrix.
  double x1 = x * std::cos(g) + y * std::sin(g), y1 = -x * std::sin(g) + y * std::cos(g), z1 = z;
  double x2 = x1 * std::cos(b) - z1 * std::sin(b), z2 = x1 * std::sin(b) + z1 * std::cos(b);
  double y3 = y1 * std::cos(a) - z2 * std::sin(a), z3 = y1 * std::sin(a) + z2 * std::cos(a);
  const RenderVertex v = Apply(1, 2, 3);
  EXPECT_NEAR(v.x, x2, 1e-5);
  EXPECT_NEAR(v.y, y3, 1e-5);
  EXPECT_NEAR(v.z, z3, 1e-5);
}

// MatMultiply(m, m) must match a product computed separately, so it cannot overwrite an element of
// its output that it still has to read as input.
TEST_F(MatrixTest, MultiplyMayAliasItsArguments) {
  Matrix4 m;
  for (int i = 0; i < 16; ++i) m[i] = float(i + 1);
  Matrix4 square;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += m[4 * r + k] * m[4 * k + c];
      square[4 * r + c] = sum;
    }
  }
  MatMultiply(m, m);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], square[i]) << i;
  EXPECT_EQ(m[0], 90.0f);  // 1*1 + 2*5 + 3*9 + 4*13
}

TEST_F(MatrixTest, HelpersWriteEveryElement) {
  Matrix4 m;
  // Filling with 99 first shows that each helper writes all 16 elements instead of relying on
  // prior contents.
  for (float& f : m.m) f = 99.0f;
  MatTranslation(m, 4, 5, 6);
  const float translation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, -5, -6, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], translation[i]) << i;
  for (float& f : m.m) f = 99.0f;
  MatRotationY(m, 0);
  const Matrix4 identity;
  // fabs because a rotation by 0 may store -0 where the identity has 0.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(std::fabs(m[i]), identity[i]) << i;
}

TEST_F(MatrixTest, NormalTransformKeepsTheTranslation) {
  Matrix4 m;
  // Translating by z = -100 stores +100 in element 14, since Translate-style helpers negate z; the
  // normal transform keeps it, turning (100,0,0) into (100,0,100), which normalises to 1/sqrt 2 on
  // x and z.
  MatTranslation(m, 0, 0, -100);
  RenderVertex v;
  TransformNormal(m, v, 100, 0, 0);
  EXPECT_EQ(v.nx, 100.0f);
  EXPECT_EQ(v.nz, 100.0f);
  NormalizeNormal(v);
  EXPECT_NEAR(v.nx, 0.70710678, 1e-6);
  EXPECT_EQ(v.ny, 0.0f);
  EXPECT_NEAR(v.nz, 0.70710678, 1e-6);
}

// The side-by-side corner transform against the plain one, bit for bit, on random matrices and
// corners, with zero normals (NaN after the scaling), huge and tiny values mixed in. Fields the
// transform does not own must be left alone by both.
TEST(TransformCornersTest, Sse2MatchesScalarBitForBit) {
  if (!QV_SIMD_SSE2) GTEST_SKIP() << "built without the SSE2 forms";
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const float specials[] = {0.0f, -0.0f, 1e30f, 1e-30f, NAN, INFINITY};
  for (int n = 0; n < 20000; ++n) {
    Matrix4 m;
    // Elements 12 to 15 are scaled by 500 so the translation row carries realistic magnitudes.
    for (int i = 0; i < 16; ++i) m[i] = unit(rng) * (i >= 12 ? 500.0f : 1.0f);
    float position[3][3];
    float normal[3][3];
    for (int k = 0; k < 3; ++k) {
      for (int c = 0; c < 3; ++c) {
        position[k][c] = unit(rng) * 100.0f;
        normal[k][c] = unit(rng);
      }
    }
    // Every 50th, 70th and 90th round puts one special value into a normal, a position or the
    // matrix; every 110th zeroes a whole normal and the translation, the zero-length case.
    if (n % 50 == 0) normal[rng() % 3][rng() % 3] = specials[rng() % 6];
    if (n % 70 == 0) position[rng() % 3][rng() % 3] = specials[rng() % 6];
    if (n % 90 == 0) m[rng() % 16] = specials[rng() % 6];
    if (n % 110 == 0) {
      const int k = rng() % 3;
      normal[k][0] = normal[k][1] = normal[k][2] = 0.0f;
      m[12] = m[13] = m[14] = 0.0f;
    }
    RenderVertex scalar[3];
    RenderVertex sse2[3];
    for (int k = 0; k < 3; ++k) {
      // u and sx are set to marker values to show that neither transform touches fields outside
      // its output.
      scalar[k].u = sse2[k].u = float(n);
      scalar[k].sx = sse2[k].sx = 7.0f;
    }
    TransformCornersScalar(m, position, normal, scalar);
    TransformCorners(m, position, normal, sse2);
    // memcmp rather than == so NaNs and signed zeros must match bit for bit too.
    ASSERT_EQ(std::memcmp(scalar, sse2, sizeof scalar), 0) << n;
    ASSERT_EQ(sse2[2].u, float(n));
    ASSERT_EQ(sse2[1].sx, 7.0f);
  }
}

// The vertex-at-a-time transform: scalar and SSE2 forms against the corner transform, bit for bit,
// for every count of vertices up to a few blocks of four (the tail goes through padded lanes).
TEST(TransformVerticesTest, BothFormsMatchTheCornerTransform) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const float specials[] = {0.0f, -0.0f, 1e30f, 1e-30f, NAN, -NAN, INFINITY};
  for (int n = 0; n < 3000; ++n) {
    // count cycles through 0 to 10, covering empty input, whole blocks of four and every tail
    // length.
    const int count = n % 11;
    Matrix4 m;
    for (int i = 0; i < 16; ++i) m[i] = unit(rng) * (i >= 12 ? 500.0f : 1.0f);
    if (n % 40 == 0) m[rng() % 16] = specials[rng() % 7];
    std::vector<MeshVertex> in(static_cast<size_t>(count));
    for (MeshVertex& v : in) {
      v = MeshVertex{unit(rng) * 100.0f, unit(rng) * 100.0f, unit(rng) * 100.0f,
                     unit(rng), unit(rng), unit(rng), unit(rng), unit(rng)};
      // Treats the six floats from x through nz as one array and overwrites one of them with a
      // special value.
      if (rng() % 13 == 0) (&v.x)[rng() % 6] = specials[rng() % 7];
      if (rng() % 29 == 0) v.nx = v.ny = v.nz = 0.0f;
    }
    std::vector<RenderVertex> corners(static_cast<size_t>(count)), scalar(corners), sse2(corners);
    for (int i = 0; i < count; ++i) {
      // The vertex becomes corner 0 of an otherwise zero corner set, so TransformCorners gives the
      // reference result for it alone.
      const float position[3][3] = {{in[i].x, in[i].y, in[i].z}, {}, {}};
      const float normal[3][3] = {{in[i].nx, in[i].ny, in[i].nz}, {}, {}};
      RenderVertex out[3];
      out[0].u = out[0].lv = out[0].sx = out[0].clipDist = float(i + 1);
      TransformCorners(m, position, normal, out);
      corners[i] = out[0];
      // The same marker values go into the reference and both outputs, so the byte comparison also
      // covers whatever the transforms leave in those fields.
      scalar[i].u = scalar[i].lv = scalar[i].sx = scalar[i].clipDist = float(i + 1);
      sse2[i] = scalar[i];
    }
    TransformVerticesScalar(m, in.data(), count, scalar.data());
    TransformVertices(m, in.data(), count, sse2.data());
    // An empty count is still passed to both forms; there is nothing to compare afterwards.
    if (count == 0) continue;
    ASSERT_EQ(std::memcmp(corners.data(), scalar.data(), corners.size() * sizeof(RenderVertex)), 0)
        << n;
    ASSERT_EQ(std::memcmp(corners.data(), sse2.data(), corners.size() * sizeof(RenderVertex)), 0)
        << n;
  }
}

}  // namespace
