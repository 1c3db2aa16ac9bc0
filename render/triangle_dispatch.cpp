// Clipping, fanning and the hand-over of sorted triangles to the rasterizers and the outliner.
#include "render/triangle_dispatch.h"

#include "render/clip.h"
#include "render/projection.h"
#include "render/render_state.h"
#include "render/triangle_fill.h"
#include "render/triangle_list.h"

TriangleSinks triangleSinks;

void TriangleSinksReset() { triangleSinks = TriangleSinks{}; }

// Only a registered slot whose image the rasterizers can draw from (IsDrawableTexture) is used.
// Anything else (an id the registry never handed out, a texture of another size) leaves the
// triangle unfilled.
static const Image* DrawableImage(int id) {
  if (id < 0 || id >= render.textures.count) return nullptr;
  const Image& image = render.textures.slots[id].image;
  return IsDrawableTexture(image) ? &image : nullptr;
}

// Strict bounds, written as positive tests so that NaN fails them: the rasterizers write without
// bounds tests, and this is what keeps them inside the frame.
static bool StrictlyInside(const RenderVertex& v, float maxX, float maxY) {
  return 0 < v.sx && v.sx < maxX && 0 < v.sy && v.sy < maxY;
}


// The fill and outline of one fan triangle, or nothing when it is not strictly inside the target.
static void Emit(const RenderTriangle& t, const Image* texture, const Image* lightmap,
                 int wireframe, float maxX, float maxY) {
  if (!StrictlyInside(t.v[0], maxX, maxY) || !StrictlyInside(t.v[1], maxX, maxY) ||
      !StrictlyInside(t.v[2], maxX, maxY)) {
    return;
  }
  if (texture != nullptr) {
    if (lightmap == nullptr) {
      triangleSinks.textured(*texture, t);
    } else {
      triangleSinks.lightmapped(*texture, *lightmap, t);
    }
  }
  if (wireframe != 0) triangleSinks.wire(t, PackColour(255, 255, 255, 255));
}

constexpr int PREFETCH_AHEAD = 4;

void DrawSortedTriangles(const SortList& list) {
  const float maxX = float(render.renderTarget.width - 1);
  const float maxY = float(render.renderTarget.height - 1);
  RenderVertex polygon[CLIP_MAX_CORNERS];
  for (int s = 0; s < list.count; ++s) {
    const SortEntry& e = list.entries[s];
    // The sort leaves the list in depth order, not memory order: fetch a later triangle early.
    if (s + PREFETCH_AHEAD < list.count) {
      const int later = list.entries[s + PREFETCH_AHEAD].triangle;
      const char* ahead = reinterpret_cast<const char*>(&triangleList.slots[later]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
      __builtin_prefetch(ahead + 128);
      __builtin_prefetch(&triangleList.textureId[later]);
      __builtin_prefetch(&triangleList.lightmapId[later]);
    }
    const RenderTriangle& stored = triangleList.slots[e.triangle];

    // Fill only with a texture that can be drawn, and, if a lightmap is bound, a lightmap that can.
    const int lightmapId = triangleList.lightmapId[e.triangle];
    const Image* texture = nullptr;
    const Image* lightmap = nullptr;
    if (triangleList.textureId[e.triangle] != -1 && e.texture != -1) {
      texture = DrawableImage(e.texture);
      if (lightmapId != -1) {
        lightmap = DrawableImage(lightmapId);
        if (lightmap == nullptr) texture = nullptr;
      }
    }
    if (texture == nullptr && e.wireframe == 0) continue;  // nothing would reach a sink

    // Most triangles lie inside every plane, where the five passes would give the corners back
    // unchanged but for clipDist: they are emitted straight from the stored copy, whose corners
    // still hold the flush's projection, which is the same computation.
    float leftDistance[3];
    if (InsideAllPlanes(render.clipPlanes, stored, leftDistance)) {
      RenderTriangle t = stored;
      for (int k = 0; k < 3; ++k) t.v[k].clipDist = leftDistance[k];
      Emit(t, texture, lightmap, e.wireframe, maxX, maxY);
      continue;
    }
    const int count = ClipTriangle(render.clipPlanes, stored, polygon);
    if (count < 3) continue;
    for (int k = 0; k < count; ++k) ProjectVertex(polygon[k]);
    const RenderVertex* c = polygon;
    // A polygon of seven or eight corners loses the end of its fan: four triangles at most.
    const int fanCount = count - 2 < 4 ? count - 2 : 4;
    for (int f = 0; f < fanCount; ++f) {
      RenderTriangle t;
      t.v[0] = c[0];
      t.v[1] = c[f + 1];
      t.v[2] = c[f + 2];
      Emit(t, texture, lightmap, e.wireframe, maxX, maxY);
    }
  }
}
