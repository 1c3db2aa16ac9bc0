// The frame's triangle list and the corner-by-corner submission that fills it.
#pragma once

#include <memory>

#include "render/render_state.h"
#include "render/render_vertex.h"

// The triangles emitted since the last BeginFrame, with the bindings current when each was emitted.
// The arrays are allocated once by RendererInit (MAX_TRIANGLES entries each) and never per frame.
struct TriangleList {
  std::unique_ptr<RenderTriangle[]> slots;
  std::unique_ptr<int[]> textureId;   // currentTexture at emission, -1 none
  std::unique_ptr<int[]> lightmapId;  // currentLightmap at emission, -1 none
  std::unique_ptr<int[]> wireframe;   // the CAP_WIREFRAME flag at emission, 0 or 1
  int count = 0;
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

void BeginTriangles();
void SubmitNormal(float x, float y, float z);
void SubmitTexCoord(float s, float t);   // clamped into 0..1
void SubmitTexCoord2(float s, float t);  // lightmap coordinates, unclamped
// Stores a position; every third call transforms the three corners and appends the triangle. A
// triangle beyond MAX_TRIANGLES in one batch is dropped.
void SubmitVertex(float x, float y, float z);
void EndTriangles();
