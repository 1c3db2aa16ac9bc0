// Tests of face normals and smooth normals, the grouped form against the plain all-pairs loop.
#include "mesh/normals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// The plain form: every vertex against every polygon corner, in polygon then corner order.
void ReferenceNormals(Mesh& mesh) {
  for (MeshPolygon& p : mesh.polygons) {
    const MeshVertex& a = mesh.vertices[size_t(p.index[0])];
    const MeshVertex& b = mesh.vertices[size_t(p.index[1])];
    const MeshVertex& c = mesh.vertices[size_t(p.index[2])];
    const float ux = a.x - b.x, uy = a.y - b.y, uz = a.z - b.z;
    const float vx = b.x - c.x, vy = b.y - c.y, vz = b.z - c.z;
    p.faceNormal[0] = uy * vz - uz * vy;
    p.faceNormal[1] = uz * vx - ux * vz;
    p.faceNormal[2] = ux * vy - uy * vx;
  }
  for (MeshVertex& v : mesh.vertices) {
    float sx = 0, sy = 0, sz = 0;
    int corners = 0;
    for (const MeshPolygon& p : mesh.polygons) {
      for (int c = 0; c < 3; ++c) {
        const MeshVertex& w = mesh.vertices[size_t(p.index[c])];
        if (w.x == v.x && w.y == v.y && w.z == v.z) {
          sx += p.faceNormal[0];
          sy += p.faceNormal[1];
          sz += p.faceNormal[2];
          ++corners;
        }
      }
    }
    if (corners == 0) continue;
    sx /= float(corners);
    sy /= float(corners);
    sz /= float(corners);
    const float length = std::sqrt(sx * sx + sy * sy + sz * sz);
    if (length != 0) {
      sx /= length;
      sy /= length;
      sz /= length;
    }
    v.nx = sx;
    v.ny = sy;
    v.nz = sz;
  }
}

Mesh MakeMesh(const std::vector<MeshVertex>& vertices,
              const std::vector<std::array<int, 3>>& triangles) {
  Mesh mesh;
  mesh.vertices = vertices;
  mesh.vertexCount = int32_t(vertices.size());
  for (const auto& t : triangles) {
    MeshPolygon p;
    for (int c = 0; c < 3; ++c) p.index[c] = int16_t(t[size_t(c)]);
    mesh.polygons.push_back(p);
  }
  mesh.polygonCount = int32_t(mesh.polygons.size());
  return mesh;
}

MeshVertex At(float x, float y, float z) {
  MeshVertex v;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

void ExpectSameBits(const Mesh& a, const Mesh& b) {
  ASSERT_EQ(a.vertices.size(), b.vertices.size());
  for (size_t i = 0; i < a.vertices.size(); ++i) {
    ASSERT_EQ(std::memcmp(&a.vertices[i], &b.vertices[i], sizeof(MeshVertex)), 0) << "vertex " << i;
  }
  for (size_t p = 0; p < a.polygons.size(); ++p) {
    ASSERT_EQ(std::memcmp(a.polygons[p].faceNormal, b.polygons[p].faceNormal, sizeof(float[3])), 0)
        << "polygon " << p;
  }
}

TEST(ComputeNormals, FaceNormalIsTheUnnormalisedCrossProduct) {
  // (P0 - P1) x (P1 - P2) with P0 = (0,0,0), P1 = (2,0,0), P2 = (2,3,0):
  // (-2, 0, 0) x (0, -3, 0) = (0, 0, 6), twice the area 3.
  Mesh mesh = MakeMesh({At(0, 0, 0), At(2, 0, 0), At(2, 3, 0)}, {{0, 1, 2}});
  ComputeNormals(mesh);
  EXPECT_EQ(mesh.polygons[0].faceNormal[0], 0.0f);
  EXPECT_EQ(mesh.polygons[0].faceNormal[1], 0.0f);
  EXPECT_EQ(mesh.polygons[0].faceNormal[2], 6.0f);
  for (const MeshVertex& v : mesh.vertices) {
    EXPECT_EQ(v.nx, 0.0f);
    EXPECT_EQ(v.nz, 1.0f);
  }
}

TEST(ComputeNormals, CornersAtOnePlaceAreSummedByAreaAndAveraged) {
  // Vertex 0 is a corner of a large triangle facing +z (face normal (0,0,8)) and of a small one
  // facing +x ((2,0,0)); vertex 5 at the same place is a corner of another (2,0,0) one. Both get
  // (4, 0, 8) / 3, normalised, and so does vertex 7 there, which is in no polygon.
  // Vertex 6 is elsewhere and in no polygon: it keeps what it had.
  std::vector<MeshVertex> vertices = {At(0, 0, 0), At(4, 0, 0), At(4, 2, 0), At(0, 0, 1),
                                      At(0, 2, 0), At(0, 0, 0), At(9, 9, 9), At(0, 0, 0)};
  vertices[6].nx = 0.5f;
  Mesh mesh = MakeMesh(vertices, {{0, 1, 2}, {0, 4, 3}, {5, 4, 3}});
  ComputeNormals(mesh);
  EXPECT_EQ(mesh.polygons[0].faceNormal[2], 8.0f);
  EXPECT_EQ(mesh.polygons[1].faceNormal[0], 2.0f);
  EXPECT_EQ(mesh.polygons[2].faceNormal[0], 2.0f);
  const float length = std::sqrt(4.0f * 4 + 8.0f * 8);
  for (int i : {0, 5, 7}) {
    EXPECT_FLOAT_EQ(mesh.vertices[size_t(i)].nx, 4 / length) << i;
    EXPECT_FLOAT_EQ(mesh.vertices[size_t(i)].ny, 0.0f) << i;
    EXPECT_FLOAT_EQ(mesh.vertices[size_t(i)].nz, 8 / length) << i;
  }
  EXPECT_EQ(mesh.vertices[6].nx, 0.5f);
  EXPECT_EQ(mesh.vertices[6].nz, 0.0f);
}

TEST(ComputeNormals, NegativeZeroMeetsZeroAndNanMeetsNothing) {
  std::vector<MeshVertex> vertices = {At(0, 0, 0),         At(1, 0, 0), At(0, 1, 0),
                                      At(-0.0f, 0, -0.0f), At(0, 0, 1), At(0, 1, 0)};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  vertices.push_back(At(nan, 0, 0));
  Mesh mesh = MakeMesh(vertices, {{0, 1, 2}, {3, 4, 5}, {6, 1, 2}});
  Mesh reference = MakeMesh(vertices, {{0, 1, 2}, {3, 4, 5}, {6, 1, 2}});
  ComputeNormals(mesh);
  ReferenceNormals(reference);
  ExpectSameBits(mesh, reference);
  EXPECT_EQ(mesh.vertices[0].nx, mesh.vertices[3].nx);
  EXPECT_NE(mesh.vertices[0].nx, 0.0f);
  EXPECT_EQ(mesh.vertices[6].nx, 0.0f);
}

TEST(ComputeNormals, MatchesThePlainLoopBitForBitOnRandomMeshes) {
  // Positions come from a small grid (many shared places, some -0), triangles are random, and
  // some are degenerate; the sums then depend on their order, which both forms must share.
  std::mt19937 random(77);
  for (int round = 0; round < 20; ++round) {
    const int vertexCount = 50 + int(random() % 400);
    std::vector<MeshVertex> vertices;
    const float grid[] = {-1.5f, -0.0f, 0.0f, 0.1f, 0.7f, 2.25f, 1e-3f};
    for (int i = 0; i < vertexCount; ++i) {
      vertices.push_back(At(grid[random() % 7], grid[random() % 7], grid[random() % 7]));
      vertices.back().lu = float(i);
    }
    std::vector<std::array<int, 3>> triangles;
    const int triangleCount = 1 + int(random() % 600);
    for (int t = 0; t < triangleCount; ++t) {
      triangles.push_back({int(random() % unsigned(vertexCount)),
                           int(random() % unsigned(vertexCount)),
                           int(random() % unsigned(vertexCount))});
    }
    Mesh fast = MakeMesh(vertices, triangles);
    Mesh plain = MakeMesh(vertices, triangles);
    ComputeNormals(fast);
    ReferenceNormals(plain);
    ExpectSameBits(fast, plain);
  }
}

}  // namespace
