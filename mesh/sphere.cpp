// Procedural latitude-longitude sphere with a seam column for wrapped textures.
#include "mesh/sphere.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// 2 pi and pi / 2 as these decimals: the sphere's points depend on exactly these values.
constexpr double SPHERE_FULL_TURN = 6.283185;
constexpr double SPHERE_QUARTER_TURN = 1.570796;

}  // namespace

void CreateSphere(Mesh& mesh, double radius, int slices) {
  const int s = slices;
  const int h = s / 2;
  const long long vertexCount = 2LL * h * (s + 1LL);
  if (s < 3 || vertexCount > MAX_MESH_VERTICES) {
    std::fprintf(stderr, "CreateSphere: %d slices do not make a sphere of at most %d vertices\n",
                 slices, MAX_MESH_VERTICES);
    return;
  }
  const double r = std::fabs(radius);
  mesh.vertexCount = int32_t(vertexCount);
  mesh.polygonCount = 2 * s * h;
  mesh.morphStage = 1;
  mesh.surfaceCount = 1;
  mesh.surfacePolygonCount[0] = 0;
  mesh.vertices.assign(size_t(mesh.vertexCount), MeshVertex{});
  mesh.polygons.assign(size_t(mesh.polygonCount), MeshPolygon{});
  std::vector<float> texU(size_t(mesh.vertexCount)), texV(size_t(mesh.vertexCount));

  // Per band i: for j = 0..s the upper ring point T(i, j) at index 2(s+1)i + 2j, then the lower
  // B(i, j) one after it.
  auto ringPoint = [&](int index, int k, int j) {
    const double theta = k * SPHERE_FULL_TURN / s - SPHERE_QUARTER_TURN;
    const double phi = j * SPHERE_FULL_TURN / s;
    const double dx = std::cos(theta) * std::cos(phi);
    const double dy = std::sin(theta);
    const double dz = std::cos(theta) * std::sin(phi);
    MeshVertex& v = mesh.vertices[size_t(index)];
    v.x = float(r * dx);
    v.y = float(r * dy);
    v.z = float(r * dz);
    v.nx = float(dx);
    v.ny = float(dy);
    v.nz = float(dz);
    texU[size_t(index)] = float(double(j) / s);
    texV[size_t(index)] = float(2.0 * k / s);
  };
  for (int i = 0; i < h; ++i) {
    for (int j = 0; j <= s; ++j) {
      const int top = 2 * (s + 1) * i + 2 * j;
      ringPoint(top, i + 1, j);
      ringPoint(top + 1, i, j);
    }
  }

  int next = 0;
  auto addTriangle = [&](int a, int b, int c) {
    MeshPolygon& polygon = mesh.polygons[size_t(next++)];
    const int corners[3] = {a, b, c};
    for (int e = 0; e < 3; ++e) {
      polygon.index[e] = int16_t(corners[e]);
      polygon.u[e] = texU[size_t(corners[e])];
      polygon.v[e] = texV[size_t(corners[e])];
    }
  };
  for (int i = 0; i < h; ++i) {
    for (int j = 1; j <= s; ++j) {
      const int top = 2 * (s + 1) * i + 2 * j;  // T(i, j); B(i, j) = top + 1
      const int prevTop = top - 2;              // T(i, j - 1); B(i, j - 1) = prevTop + 1
      addTriangle(top, prevTop + 1, prevTop);
      addTriangle(prevTop + 1, top, top + 1);
    }
  }
}
