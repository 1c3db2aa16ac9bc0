// The edge stepper of the triangle fills: one triangle side's position and texture coordinates per row.
#pragma once

#include "render/fixed16.h"
#include "render/render_vertex.h"

// Every value is a whole 16.16 number (scaled by 65536) held in a float, so starts and steps carry
// 24 significant bits. x is the screen column, u/v the texture and lu/lv the lightmap position on the
// edge's current row; the d-fields are their changes per row.
struct Edge {
  float x = 0, u = 0, v = 0, lu = 0, lv = 0;
  float dx = 0, du = 0, dv = 0, dlu = 0, dlv = 0;
};

// Changes per screen row along a side, in pixels and texels (not fixed point).
struct EdgeSlopes {
  float dxdy = 0, dudy = 0, dvdy = 0, dludy = 0, dlvdy = 0;
};

// Slopes of the side from p to q (q.sy != p.sy).
inline EdgeSlopes SlopesBetween(const RenderVertex& p, const RenderVertex& q) {
  const float k = 1.0f / (q.sy - p.sy);
  return {(q.sx - p.sx) * k, (q.u - p.u) * k, (q.v - p.v) * k, (q.lu - p.lu) * k, (q.lv - p.lv) * k};
}

// The edge leaving corner p with the given slopes, pre-stepped to whole row `row`.
inline Edge EdgeFrom(const RenderVertex& p, const EdgeSlopes& s, int row) {
  const float t = static_cast<float>(row) - p.sy;
  Edge e;
  e.x = static_cast<float>(ToFixed16(t * s.dxdy + p.sx));
  e.u = static_cast<float>(ToFixed16(t * s.dudy + p.u));
  e.v = static_cast<float>(ToFixed16(t * s.dvdy + p.v));
  e.lu = static_cast<float>(ToFixed16(t * s.dludy + p.lu));
  e.lv = static_cast<float>(ToFixed16(t * s.dlvdy + p.lv));
  e.dx = static_cast<float>(ToFixed16(s.dxdy));
  e.du = static_cast<float>(ToFixed16(s.dudy));
  e.dv = static_cast<float>(ToFixed16(s.dvdy));
  e.dlu = static_cast<float>(ToFixed16(s.dludy));
  e.dlv = static_cast<float>(ToFixed16(s.dlvdy));
  return e;
}
