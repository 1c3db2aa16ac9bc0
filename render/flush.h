// The frame flush: projection, back-face and screen culling, depth keys and the far-to-near sort.
#pragma once

#include <cstdint>
#include <memory>

#include "render/projection.h"
#include "render/render_vertex.h"
#include "render/sort_list.h"

constexpr float DEPTH_BIAS = 500.0f;
constexpr float DEPTH_SCALE = 65.0f;
constexpr float DEPTH_ONE_THIRD = 0.33333334f;  // 1/3 in single precision: sum of depths to mean


// Projects, culls and sorts the triangle list into the sort list, then draws it far to near. Does
// not empty the triangle list: flushing twice draws the batch twice. With no render target (an
// image without pixels) it only empties the sort list.
void FlushFrame();

// 1 when the corners run counter-clockwise on screen (rows downward): cull. Zero area is kept.
int IsBackFacing(const RenderTriangle& triangle);

// Projects the triangle's three corners (sx, sy) and tells whether the flush keeps it: not
// back-facing, no corner behind the eye (z < 0), and a corner on screen, bounds inclusive.
// ProjectAndTest is what FlushFrame uses: the SSE2 form where the build has it, which projects and
// tests the corners side by side with the same operations and gives the same answer and the same
// screen positions, else the scalar form.
bool ProjectAndTest(const Projection& p, RenderTriangle& t);
bool ProjectAndTestScalar(const Projection& p, RenderTriangle& t);

// The 16-bit depth key of three corner depths: low 16 bits of
// TruncToInt32(((z2 + z1 + z0) * 1/3 + DEPTH_BIAS) * DEPTH_SCALE).
uint16_t DepthKey(float z0, float z1, float z2);

// Stable sort of list.count entries into descending depth-key order (far first); equal keys keep
// their order. LSD radix on the two key bytes, larger bytes first.
void DepthSort(SortList& list);
