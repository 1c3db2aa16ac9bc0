// RenderVertex and RenderTriangle: transformed triangle corners as the raster stage receives them.
#pragma once

// One transformed corner; field order is part of the design.
struct RenderVertex {
  float u = 0, v = 0;        // texture column and row in texels
  float lu = 0, lv = 0;      // lightmap column and row in texels (only while a lightmap is bound)
  float x = 0, y = 0, z = 0; // eye-space position, z = depth, positive in front
  float nx = 0, ny = 0, nz = 0;  // eye-space unit normal
  float sx = 0, sy = 0;      // screen position, set by the projection
  float clipDist = 0;        // signed distance to the plane being clipped against
};

// Three corners in submission order; the flush culls by the winding of this order on screen.
struct RenderTriangle {
  RenderVertex v[3];
};
