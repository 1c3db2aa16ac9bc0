// Clipping, fanning and the hand-over of sorted triangles to the rasterizers and the outliner.
#pragma once

#include <cstdint>

#include "image/image.h"
#include "render/sort_list.h"
#include "render/line.h"
#include "render/rasterizer.h"
#include "render/render_vertex.h"

// Where DrawSortedTriangles sends its fan triangles: the rasterizers and the outliner. Tests swap in
// recorders to see exactly what reaches them; TriangleSinksReset puts the real ones back.
struct TriangleSinks {
  void (*textured)(Image texture, const RenderTriangle& triangle) = DrawTexturedTriangle;
  void (*lightmapped)(Image texture, Image lightmap,
                      const RenderTriangle& triangle) = DrawLightmappedTriangle;
  void (*wire)(const RenderTriangle& triangle, uint32_t colour) = DrawWireTriangle;
};

extern TriangleSinks triangleSinks;

void TriangleSinksReset();

// Draws the sort list in list order (far to near): each triangle is clipped against the five
// planes, fanned from corner 0 into at most four triangles, and each fan triangle that lies
// strictly inside the render target is filled and, when flagged, outlined in white. The list's
// triangles carry their screen positions from the flush: a triangle that no plane clips keeps
// them, and only the corners of clipped ones are projected.
void DrawSortedTriangles(const SortList& list);
