// Tests of the procedural sphere: counts, vertex and triangle order, seam, normals.
#include "mesh/sphere.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Corner {
  int index;
  float u, v;
};

struct SphereCase {
  int slices;
  int vertices, triangles;
  Corner first[3];
  Corner second[3];
};

// T(i, j) is vertex 2(S+1)i + 2j with (u, v) = (j/S, 2(i+1)/S); B(i, j) follows it with
// v = 2i/S. The first triangles of band 0 are (T(0,1), B(0,0), T(0,0)) and (B(0,0), T(0,1),
// B(0,1)).
const SphereCase SPHERE_CASES[] = {
    {3,
     8,
     6,
     {{2, 1 / 3.0f, 2 / 3.0f}, {1, 0, 0}, {0, 0, 2 / 3.0f}},
     {{1, 0, 0}, {2, 1 / 3.0f, 2 / 3.0f}, {3, 1 / 3.0f, 0}}},
    {4,
     20,
     16,
     {{2, 0.25f, 0.5f}, {1, 0, 0}, {0, 0, 0.5f}},
     {{1, 0, 0}, {2, 0.25f, 0.5f}, {3, 0.25f, 0}}},
    {8,
     72,
     64,
     {{2, 0.125f, 0.25f}, {1, 0, 0}, {0, 0, 0.25f}},
     {{1, 0, 0}, {2, 0.125f, 0.25f}, {3, 0.125f, 0}}},
};

class SphereShape : public testing::TestWithParam<SphereCase> {};

TEST_P(SphereShape, CountsAndFirstTriangles) {
  const SphereCase& c = GetParam();
  Mesh mesh;
  CreateSphere(mesh, 1.0, c.slices);
  EXPECT_EQ(mesh.vertexCount, c.vertices);
  EXPECT_EQ(mesh.polygonCount, c.triangles);
  ASSERT_EQ(mesh.vertices.size(), size_t(c.vertices));
  ASSERT_EQ(mesh.polygons.size(), size_t(c.triangles));
  EXPECT_EQ(mesh.morphStage, 1);
  EXPECT_EQ(mesh.surfaceCount, 1);
  EXPECT_EQ(mesh.surfacePolygonCount[0], 0);
  const Corner* expected[2] = {c.first, c.second};
  for (int p = 0; p < 2; ++p) {
    for (int e = 0; e < 3; ++e) {
      EXPECT_EQ(mesh.polygons[p].index[e], expected[p][e].index) << p << "/" << e;
      EXPECT_FLOAT_EQ(mesh.polygons[p].u[e], expected[p][e].u) << p << "/" << e;
      EXPECT_FLOAT_EQ(mesh.polygons[p].v[e], expected[p][e].v) << p << "/" << e;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Slices, SphereShape, testing::ValuesIn(SPHERE_CASES),
                         [](const testing::TestParamInfo<SphereCase>& info) {
                           return "Slices" + std::to_string(info.param.slices);
                         });

TEST(CreateSphere, RingsRunFromTheBottomPoleUpward) {
  // slices 8: v runs 0, 0.25, 0.5, 0.75, 1 over the rings, the bottom ring at y = -r and the
  // top one at +r. slices 3: one band, its top ring at 30 degrees.
  Mesh mesh;
  CreateSphere(mesh, 2.0, 8);
  for (int i = 0; i < 4; ++i) {
    const int top = 2 * 9 * i;
    EXPECT_FLOAT_EQ(mesh.polygons[size_t(8 * 2 * i)].v[2], 0.25f * float(i + 1)) << i;
    EXPECT_FLOAT_EQ(mesh.polygons[size_t(8 * 2 * i)].v[1], 0.25f * float(i)) << i;
    EXPECT_NEAR(mesh.vertices[size_t(top)].y, 2 * std::sin((i + 1 - 2) * M_PI / 4), 1e-5) << i;
    EXPECT_NEAR(mesh.vertices[size_t(top + 1)].y, 2 * std::sin((i - 2) * M_PI / 4), 1e-5) << i;
  }
  EXPECT_NEAR(mesh.vertices[1].y, -2.0f, 1e-5);
  EXPECT_NEAR(mesh.vertices[size_t(2 * 9 * 3)].y, 2.0f, 1e-5);

  Mesh odd;
  CreateSphere(odd, 1.0, 3);
  for (int j = 0; j <= 3; ++j) {
    EXPECT_NEAR(odd.vertices[size_t(2 * j)].y, 0.5, 1e-5) << j;       // upper ring at 30 degrees
    EXPECT_NEAR(odd.vertices[size_t(2 * j + 1)].y, -1.0, 1e-5) << j;  // lower ring at the pole
  }
}

TEST(CreateSphere, UsesItsDecimalAngleConstants) {
  // 6.283185 falls short of 2 pi by 3.1e-7, and its quarter exceeds 1.570796 by 2.5e-7. So the
  // seam point of the 4-slice sphere's equator ring (T(0, 4), vertex 8) lies 3e-7 behind the
  // x axis and 2.5e-7 above y = 0, where the exact constants would put it within 1e-15 of both.
  Mesh mesh;
  CreateSphere(mesh, 1.0, 4);
  const double theta = 6.283185 / 4 - 1.570796;
  EXPECT_EQ(mesh.vertices[8].z, float(std::cos(theta) * std::sin(6.283185)));
  EXPECT_EQ(mesh.vertices[8].y, float(std::sin(theta)));
  EXPECT_LT(mesh.vertices[8].z, -2e-7f);
  EXPECT_GT(mesh.vertices[8].y, 2e-7f);
}

TEST(CreateSphere, SeamNormalsAndTrianglesHoldForManySizes) {
  for (int slices : {3, 4, 5, 8, 13, 32, 180}) {
    for (double radius : {1.0, 2.5, -3.0}) {
      Mesh mesh;
      CreateSphere(mesh, radius, slices);
      const int s = slices, h = slices / 2;
      ASSERT_EQ(mesh.vertexCount, 2 * h * (s + 1)) << slices;
      ASSERT_EQ(mesh.polygonCount, 2 * s * h) << slices;
      const float r = float(std::fabs(radius));
      for (const MeshVertex& v : mesh.vertices) {
        ASSERT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0f, 1e-6f);
        ASSERT_NEAR(v.x, v.nx * r, 1e-5f);
        ASSERT_NEAR(v.y, v.ny * r, 1e-5f);
        ASSERT_NEAR(v.z, v.nz * r, 1e-5f);
        ASSERT_EQ(v.lu, 0.0f);
        ASSERT_EQ(v.lv, 0.0f);
      }
      for (int i = 0; i < h; ++i) {
        for (int k = 0; k < 2; ++k) {
          const MeshVertex& first = mesh.vertices[size_t(2 * (s + 1) * i + k)];
          const MeshVertex& seam = mesh.vertices[size_t(2 * (s + 1) * i + 2 * s + k)];
          ASSERT_NEAR(seam.x, first.x, 1e-5f * r);
          ASSERT_NEAR(seam.y, first.y, 1e-6f * r);
          ASSERT_NEAR(seam.z, first.z, 1e-5f * r);
        }
      }
      // Every corner carries its own vertex's (u, v); the seam column has u = 1, column 0 u = 0.
      for (int t = 0; t < mesh.polygonCount; ++t) {
        const MeshPolygon& p = mesh.polygons[size_t(t)];
        const int band = t / (2 * s);
        for (int e = 0; e < 3; ++e) {
          ASSERT_GE(p.index[e], 0);
          ASSERT_LT(p.index[e], mesh.vertexCount);
          const int within = p.index[e] - 2 * (s + 1) * band;
          ASSERT_GE(within, 0);
          ASSERT_LT(within, 2 * (s + 1));
          const int column = within / 2;
          const bool upper = within % 2 == 0;
          ASSERT_FLOAT_EQ(p.u[e], float(column) / float(s));
          ASSERT_FLOAT_EQ(p.v[e], 2.0f * float(band + (upper ? 1 : 0)) / float(s));
          ASSERT_EQ(p.faceNormal[e], 0.0f);
        }
      }
    }
  }
}

TEST(CreateSphere, RefusesSlicesItsIndicesCannotHold) {
  // 181 slices need 90 bands of 182 pairs = 32760 vertices: the most that fits. 182 need 33306.
  Mesh fits;
  CreateSphere(fits, 1.0, 181);
  EXPECT_EQ(fits.vertexCount, 32760);
  for (int slices : {182, 100000, 2, 0, -4}) {
    Mesh mesh;
    testing::internal::CaptureStderr();
    CreateSphere(mesh, 1.0, slices);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "") << slices;
    EXPECT_EQ(mesh.vertexCount, 0) << slices;
    EXPECT_EQ(mesh.polygonCount, 0) << slices;
    EXPECT_EQ(mesh.morphStage, 0) << slices;
    EXPECT_TRUE(mesh.vertices.empty());
  }
}

}  // namespace
