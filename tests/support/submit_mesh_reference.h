// The reference the mesh submission is tested and measured against.
#pragma once

#include <span>

#include "mesh/mesh.h"
#include "render/triangle_list.h"

namespace testsupport {

// SubmitMesh's reference: the same mesh through the corner calls, one corner at a time. A polygon
// that names a vertex outside the mesh is left out.
inline void SubmitMeshReference(std::span<const MeshVertex> vertices, std::span<const MeshPolygon> polygons) {
  const int vertexCount = int(vertices.size());
  BeginTriangles();
  for (const MeshPolygon& polygon : polygons) {
    bool named = true;
    for (int e = 0; e < 3; ++e) named = named && polygon.index[e] >= 0 && polygon.index[e] < vertexCount;
    if (!named) continue;
    for (int e = 0; e < 3; ++e) {
      const MeshVertex& vertex = vertices[polygon.index[e]];
      SubmitTexCoord(polygon.u[e], polygon.v[e]);
      SubmitTexCoord2(vertex.lu, vertex.lv);
      SubmitNormal(vertex.nx, vertex.ny, vertex.nz);
      SubmitVertex(vertex.x, vertex.y, vertex.z);
    }
  }
  EndTriangles();
}

}  // namespace testsupport
