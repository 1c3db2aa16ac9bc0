// Face normals and smooth vertex normals of a mesh.
#include "mesh/normals.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// A position as its float bits, with -0 folded into +0 so that the key is equal exactly when
// the coordinates compare equal.
struct PositionKey {
  uint32_t bits[3];
  bool operator==(const PositionKey& other) const {
    return bits[0] == other.bits[0] && bits[1] == other.bits[1] && bits[2] == other.bits[2];
  }
};

struct PositionKeyHash {
  size_t operator()(const PositionKey& key) const {
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint32_t b : key.bits) h = (h ^ b) * 0x100000001B3ull;
    return size_t(h ^ (h >> 29));
  }
};

uint32_t KeyBits(float value) {
  if (value == 0.0f) value = 0.0f;
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

void ComputeNormals(Mesh& mesh) {
  const std::vector<MeshVertex>& vertices = mesh.vertices;
  for (MeshPolygon& polygon : mesh.polygons) {
    const MeshVertex& p0 = vertices[size_t(polygon.index[0])];
    const MeshVertex& p1 = vertices[size_t(polygon.index[1])];
    const MeshVertex& p2 = vertices[size_t(polygon.index[2])];
    const float ax = p0.x - p1.x, ay = p0.y - p1.y, az = p0.z - p1.z;
    const float bx = p1.x - p2.x, by = p1.y - p2.y, bz = p1.z - p2.z;
    polygon.faceNormal[0] = ay * bz - az * by;
    polygon.faceNormal[1] = az * bx - ax * bz;
    polygon.faceNormal[2] = ax * by - ay * bx;
  }

  // Vertices at equal positions form one group; a position with a NaN equals nothing, so its
  // vertex has no group and keeps its normal.
  std::unordered_map<PositionKey, int, PositionKeyHash> groups;
  groups.reserve(vertices.size());
  std::vector<int> groupOf(vertices.size(), -1);
  for (size_t i = 0; i < vertices.size(); ++i) {
    const MeshVertex& v = vertices[i];
    if (std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z)) continue;
    const PositionKey key{{KeyBits(v.x), KeyBits(v.y), KeyBits(v.z)}};
    groupOf[i] = groups.emplace(key, int(groups.size())).first->second;
  }

  // Summed in polygon order, then corner order: the same float additions, in the same order, as
  // comparing every vertex against every corner.
  struct Sum {
    float x = 0, y = 0, z = 0;
    int corners = 0;
  };
  std::vector<Sum> sums(groups.size());
  for (const MeshPolygon& polygon : mesh.polygons) {
    for (int c = 0; c < 3; ++c) {
      const int group = groupOf[size_t(polygon.index[c])];
      if (group < 0) continue;
      Sum& sum = sums[size_t(group)];
      sum.x += polygon.faceNormal[0];
      sum.y += polygon.faceNormal[1];
      sum.z += polygon.faceNormal[2];
      ++sum.corners;
    }
  }

  for (size_t i = 0; i < vertices.size(); ++i) {
    if (groupOf[i] < 0) continue;
    const Sum& sum = sums[size_t(groupOf[i])];
    if (sum.corners == 0) continue;
    const float count = float(sum.corners);
    float nx = sum.x / count, ny = sum.y / count, nz = sum.z / count;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length != 0.0f) {
      nx /= length;
      ny /= length;
      nz /= length;
    }
    MeshVertex& v = mesh.vertices[i];
    v.nx = nx;
    v.ny = ny;
    v.nz = nz;
  }
}
