// The frame flush: projection, back-face and screen culling, depth keys and the far-to-near sort.
#include "render/flush.h"

#include "image/image.h"
#include "render/projection.h"
#include "render/render_state.h"
#include "render/triangle_dispatch.h"
#include "render/triangle_list.h"

int IsBackFacing(const RenderTriangle& t) {
  const RenderVertex& p0 = t.v[0];
  const RenderVertex& p1 = t.v[1];
  const RenderVertex& p2 = t.v[2];
  const float c = (p1.sx - p0.sx) * (p2.sy - p0.sy) - (p1.sy - p0.sy) * (p2.sx - p0.sx);
  return c < 0 ? 1 : 0;
}

int32_t TruncToInt32(float f) {
  if (f >= -2147483648.0f && f < 2147483648.0f) return int32_t(f);
  return INT32_MIN;
}

uint16_t DepthKey(float z0, float z1, float z2) {
  const float key = ((z2 + z1 + z0) * DEPTH_ONE_THIRD + DEPTH_BIAS) * DEPTH_SCALE;
  return uint16_t(uint32_t(TruncToInt32(key)) & 0xFFFFu);
}

// Inclusive bounds; written so that a NaN coordinate is off screen.
static bool OnScreen(const RenderVertex& v) {
  return v.sx >= 0 && v.sx <= WIDTH - 1 && v.sy >= 0 && v.sy <= HEIGHT - 1;
}

void FlushFrame() {
  SortList& list = sortList;
  list.count = 0;
  if (!list.entries) return;  // no store before RendererInit
  const bool textured = render.capTexture != 0;
  const Projection projection = CurrentProjection();
  for (int i = 0; i < triangleList.count; ++i) {
    RenderTriangle& t = triangleList.slots[i];
    ProjectTriangle(projection, t);
    if (IsBackFacing(t)) continue;
    if (t.v[0].z < 0 || t.v[1].z < 0 || t.v[2].z < 0) continue;
    if (!OnScreen(t.v[0]) && !OnScreen(t.v[1]) && !OnScreen(t.v[2])) continue;
    SortEntry& e = list.entries[list.count++];
    e.triangle = i;
    e.depthKey = DepthKey(t.v[0].z, t.v[1].z, t.v[2].z);
    e.texture = textured ? triangleList.textureId[i] : -1;
    e.wireframe = triangleList.wireframe[i];
  }
  DepthSort(list);
  DrawProjectedTriangles(list);
}

static void EnsureScratch(SortList& list) {
  if (!list.setBits) list.setBits = std::make_unique<SortEntry[]>(MAX_TRIANGLES);
  if (!list.clearBits) list.clearBits = std::make_unique<SortEntry[]>(MAX_TRIANGLES);
}

void DepthSort(SortList& list) {
  if (list.count <= 1) return;
  EnsureScratch(list);
  SortEntry* entries = list.entries.get();
  SortEntry* scratch = list.setBits.get();
  const int n = list.count;
  int lowCounts[256] = {};
  int highCounts[256] = {};
  for (int i = 0; i < n; ++i) {
    ++lowCounts[entries[i].depthKey & 0xFF];
    ++highCounts[entries[i].depthKey >> 8];
  }
  // Bucket starts, the largest byte first.
  int lowNext[256];
  int highNext[256];
  int lowAt = 0;
  int highAt = 0;
  for (int b = 255; b >= 0; --b) {
    lowNext[b] = lowAt;
    lowAt += lowCounts[b];
    highNext[b] = highAt;
    highAt += highCounts[b];
  }
  for (int i = 0; i < n; ++i) scratch[lowNext[entries[i].depthKey & 0xFF]++] = entries[i];
  for (int i = 0; i < n; ++i) entries[highNext[scratch[i].depthKey >> 8]++] = scratch[i];
}

void DepthSortReference(SortList& list) {
  if (list.count <= 1) return;
  EnsureScratch(list);
  SortEntry* entries = list.entries.get();
  SortEntry* set = list.setBits.get();
  SortEntry* clear = list.clearBits.get();
  const int n = list.count;
  for (int bit = 0; bit < 16; ++bit) {
    const unsigned mask = 1u << bit;
    int setCount = 0;
    int clearCount = 0;
    for (int i = 0; i < n; ++i) {
      if (entries[i].depthKey & mask) {
        set[setCount++] = entries[i];
      } else {
        clear[clearCount++] = entries[i];
      }
    }
    for (int i = 0; i < setCount; ++i) entries[i] = set[i];
    for (int i = 0; i < clearCount; ++i) entries[setCount + i] = clear[i];
  }
}
