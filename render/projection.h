// The perspective projection of an eye-space corner to the screen.
#pragma once

#include "render/render_state.h"
#include "render/render_vertex.h"

// The renderer's projection settings, read once per batch of corners; initially the constants
// RendererInit sets.
struct Projection {
  float focalLength = FOCAL_LENGTH;
  float centerX = float(CENTER_X);
  float centerY = float(CENTER_Y);
  float scaleX = SCALE_X;
  float scaleY = SCALE_Y;
};

// The current focal length, centre and scale of the renderer.
Projection CurrentProjection();

// Sets sx, sy from x, y, z. A corner at z = 0 is projected as if at z = -1 (mirrored around the
// centre).
inline void ProjectCorner(const Projection& p, RenderVertex& v) {
  const float d = v.z == 0.0f ? -1.0f : v.z;
  const float k = p.focalLength / d;
  v.sx = (v.x * k + p.centerX) * p.scaleX;
  v.sy = (v.y * k + p.centerY) * p.scaleY;
}

// ProjectCorner with the renderer's current settings.
void ProjectVertex(RenderVertex& v);
