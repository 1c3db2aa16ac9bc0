// Clipping, fanning and the hand-over of sorted triangles to the rasterizers and the outliner.
#include "render/triangle_dispatch.h"

#include "render/clip.h"
#include "render/projection.h"
#include "render/render_state.h"
#include "render/triangle_list.h"

TriangleSinks triangleSinks;

void TriangleSinksReset() { triangleSinks = TriangleSinks{}; }

// The rasterizers read 65536 texels with a row pitch of 256 and no bounds test: only a registered
// slot of exactly 256 x 256 with pixels can be drawn from. Anything else (an id the registry never
// handed out, a texture of another size) leaves the triangle unfilled.
static const Image* DrawableImage(int id) {
  if (id < 0 || id >= render.textures.count) return nullptr;
  const Image& image = render.textures.slots[id].image;
  if (image.width != 256 || image.height != 256 || image.pixels == nullptr) return nullptr;
  return &image;
}

// Strict bounds, written as positive tests so that NaN fails them: the rasterizers write without
// bounds tests, and this is what keeps them inside the frame.
static bool StrictlyInside(const RenderVertex& v, float maxX, float maxY) {
  return 0 < v.sx && v.sx < maxX && 0 < v.sy && v.sy < maxY;
}

// The order of the planes (near, right, top, bottom, left) decides where the new corners fall.
static constexpr int CLIP_ORDER[5] = {4, 1, 2, 3, 0};

void DrawSortedTriangles(const SortList& list) {
  const float maxX = float(render.renderTarget.width - 1);
  const float maxY = float(render.renderTarget.height - 1);
  const uint32_t white = PackColour(255, 255, 255, 255);
  RenderVertex polygon[2][CLIP_MAX_CORNERS];
  for (int s = 0; s < list.count; ++s) {
    const SortEntry& e = list.entries[s];
    const RenderTriangle& stored = triangleList.slots[e.triangle];
    polygon[0][0] = stored.v[0];
    polygon[0][1] = stored.v[1];
    polygon[0][2] = stored.v[2];
    int count = 3;
    int current = 0;
    for (int plane : CLIP_ORDER) {
      int outCount = 0;
      ClipPolygon(render.clipPlanes[plane], polygon[current], count, polygon[current ^ 1],
                  outCount);
      current ^= 1;
      count = outCount;
    }
    RenderVertex* c = polygon[current];
    for (int k = 0; k < count; ++k) ProjectVertex(c[k]);
    if (count < 3) continue;

    // A polygon of seven or eight corners loses the end of its fan: four triangles at most.
    const int fanCount = count - 2 < 4 ? count - 2 : 4;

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

    for (int f = 0; f < fanCount; ++f) {
      RenderTriangle t;
      t.v[0] = c[0];
      t.v[1] = c[f + 1];
      t.v[2] = c[f + 2];
      if (!StrictlyInside(t.v[0], maxX, maxY) || !StrictlyInside(t.v[1], maxX, maxY) ||
          !StrictlyInside(t.v[2], maxX, maxY)) {
        continue;
      }
      if (texture != nullptr) {
        if (lightmap == nullptr) {
          triangleSinks.textured(*texture, t);
        } else {
          triangleSinks.lightmapped(*texture, *lightmap, t);
        }
      }
      if (e.wireframe != 0) triangleSinks.wire(t, white);
    }
  }
}
