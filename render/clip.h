// Sutherland-Hodgman clipping of one polygon against the five view planes.
#pragma once

#include "render/render_vertex.h"

// A plane through or near the eye: a point is inside when nx*x + ny*y + nz*z >= threshold.
struct ClipPlane {
  float nx = 0, ny = 0, nz = 0;
  float threshold = 0;
};

// Room for any polygon the five passes can make. A convex polygon gains at most one corner per
// plane (3 + 5 = 8), but corners made of NaN, infinities or rounding can make a polygon that is
// not convex, and such a pass can output up to 1.5 times its input: 3, 4, 6, 9, 13, 19.
constexpr int CLIP_MAX_CORNERS = 20;

// Fills the five planes (0 left, 1 right, 2 top, 3 bottom, 4 near) for a view of the given size in
// pixels; the side planes pass through the eye, a hair inside the view.
void BuildClipPlanes(ClipPlane* planes, int viewWidth, int viewHeight, float focalLength,
                     float nearThreshold);

// nz*z + ny*y + nx*x, summed in that order.
inline float PlaneDistance(const ClipPlane& plane, const RenderVertex& v) {
  return plane.nz * v.z + plane.ny * v.y + plane.nx * v.x;
}

// Clips the polygon in[0..inCount) against one plane into out, keeping the corner order. Writes
// clipDist of every input corner. out must have room for outCapacity corners; corners beyond it
// are dropped (CLIP_MAX_CORNERS is never exceeded by the five passes).
void ClipPolygon(ClipPlane plane, RenderVertex* in, int inCount, RenderVertex* out, int& outCount,
                 int outCapacity = CLIP_MAX_CORNERS);

// True when every corner of the triangle is on the kept side of every plane, so that ClipTriangle
// would give it back unchanged; then leftDistance holds each corner's distance to the left plane,
// the clipDist the last pass leaves. NaN corners are never inside. InsideAllPlanes is the SSE2 form
// where the build has it, which tests the four side planes side by side with the same sums and gives
// the same answer and the same distances, else the scalar form.
bool InsideAllPlanes(const ClipPlane* planes, const RenderTriangle& triangle, float leftDistance[3]);
bool InsideAllPlanesScalar(const ClipPlane* planes, const RenderTriangle& triangle,
                           float leftDistance[3]);

// Clips a triangle against the five planes in the order near, right, top, bottom, left (the order
// decides where new corners fall) into out, which has room for CLIP_MAX_CORNERS corners; returns
// the corner count. The dispatch calls it for the triangles InsideAllPlanes does not keep whole.
int ClipTriangle(const ClipPlane* planes, const RenderTriangle& triangle, RenderVertex* out);
