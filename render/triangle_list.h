// The frame's triangle list and the corner-by-corner submission that fills it.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "base/zeroed_array.h"
#include "mesh/mesh.h"
#include "render/render_state.h"
#include "render/render_vertex.h"

// The triangles emitted since the last BeginFrame, with the bindings current when each was emitted.
// The arrays are allocated once by RendererInit (MAX_TRIANGLES entries each, zeroed) and never per
// frame; their pages are touched only as far as the largest batch reaches.
struct TriangleList {
  ZeroedArray<RenderTriangle> slots;
  ZeroedArray<int> textureId;   // currentTexture at emission, -1 none
  ZeroedArray<int> lightmapId;  // currentLightmap at emission, -1 none
  ZeroedArray<int> wireframe;   // the CAP_WIREFRAME flag at emission, 0 or 1
  int count = 0;
  // SubmitMesh's transformed vertices: grown to the largest mesh submitted, never per frame.
  std::vector<RenderVertex> meshCorners;
};

// The corners of the triangle being given. Normal and coordinate calls write the slot that the next
// SubmitVertex completes; slots keep their values until overwritten, so a corner given without a
// normal or coordinates inherits what the previous caller left there.
struct PendingCorners {
  int cornerCount = 0;  // 0, 1 or 2 between calls
  float pendingPosition[3][3] = {};
  float pendingNormal[3][3] = {};
  float pendingTexCoord[3][2] = {};
  float pendingTexCoord2[3][2] = {};
};

extern TriangleList triangleList;
extern PendingCorners pendingCorners;

void TriangleListInit();   // allocates the store; count 0
void TriangleListReset();  // frees the store; list and pending corners back to their initial value

// The per-corner calls are inline: meshes make them for every corner of every triangle.

inline void BeginTriangles() { pendingCorners.cornerCount = 0; }

inline void SubmitNormal(float x, float y, float z) {
  float* n = pendingCorners.pendingNormal[pendingCorners.cornerCount];
  n[0] = x;
  n[1] = y;
  n[2] = z;
}

// Written so that NaN lands on neither bound and is stored as given.
inline float ClampTexCoord(float f) {
  if (f > 1.0f) return 1.0f;
  if (f < 0.0f) return 0.0f;
  return f;
}

// Clamped into 0..1.
inline void SubmitTexCoord(float s, float t) {
  float* c = pendingCorners.pendingTexCoord[pendingCorners.cornerCount];
  c[0] = ClampTexCoord(s);
  c[1] = ClampTexCoord(t);
}

// Lightmap coordinates, unclamped.
inline void SubmitTexCoord2(float s, float t) {
  float* c = pendingCorners.pendingTexCoord2[pendingCorners.cornerCount];
  c[0] = s;
  c[1] = t;
}

// Transforms the three pending corners and appends the triangle; cornerCount back to 0. A
// triangle beyond MAX_TRIANGLES in one batch is dropped.
void CompleteTriangle();

// Stores a position; every third call completes the triangle.
inline void SubmitVertex(float x, float y, float z) {
  PendingCorners& p = pendingCorners;
  float* position = p.pendingPosition[p.cornerCount];
  position[0] = x;
  position[1] = y;
  position[2] = z;
  p.cornerCount = p.cornerCount + 1;
  if (p.cornerCount == 3) CompleteTriangle();
}

inline void EndTriangles() {}

// A whole indexed mesh, as if given corner by corner: BeginTriangles, then for every polygon whose
// three indices name one of the vertices, for each of its corners in order SubmitTexCoord(u, v),
// SubmitTexCoord2(lu, lv), SubmitNormal(nx, ny, nz) and SubmitVertex(x, y, z) of the polygon and
// its vertex; polygons naming a missing vertex are skipped. The list, the dropped triangles beyond
// MAX_TRIANGLES and the pending corners left behind are the same to the bit, but each vertex is
// transformed once instead of once per corner that names it. Without a render target (frames run
// without a picture) it makes no triangles and only leaves the same pending corners.
void SubmitMesh(std::span<const MeshVertex> vertices, std::span<const MeshPolygon> polygons);
