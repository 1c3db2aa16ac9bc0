// The frame flush: projection, back-face and screen culling, depth keys and the far-to-near sort.
#include "render/flush.h"

#include "base/simd.h"
#include "base/truncate.h"
#include "image/image.h"
#include "render/projection.h"
#include "render/render_state.h"
#include "render/triangle_dispatch.h"
#include "render/triangle_list.h"

#if QV_SIMD_SSE2
#include <emmintrin.h>
#endif

// c is the z of the cross product of the sides P0-P1 and P0-P2 on screen. With rows growing
// downward, P0 (0,0), P1 (10,0), P2 (0,10) gives 10*10 - 0*0 = 100, which is kept; a NaN corner
// makes c < 0 false, so it is kept too.
int IsBackFacing(const RenderTriangle& t) {
  const RenderVertex& p0 = t.v[0];
  const RenderVertex& p1 = t.v[1];
  const RenderVertex& p2 = t.v[2];
  const float c = (p1.sx - p0.sx) * (p2.sy - p0.sy) - (p1.sy - p0.sy) * (p2.sx - p0.sx);
  return c < 0 ? 1 : 0;
}

// Three depths of 100 sum to 300, times one third is 100, plus 500 is 600, times 65 is 39000. A
// mean depth of about 508.2 reaches 65536, which the mask wraps to a small key.
uint16_t DepthKey(float z0, float z1, float z2) {
  const float key = ((z2 + z1 + z0) * DEPTH_ONE_THIRD + DEPTH_BIAS) * DEPTH_SCALE;
  return uint16_t(uint32_t(TruncToInt32(key)) & 0xFFFFu);
}

// Inclusive bounds; written so that a NaN coordinate is off screen.
static bool OnScreen(const RenderVertex& v) {
  return v.sx >= 0 && v.sx <= WIDTH - 1 && v.sy >= 0 && v.sy <= HEIGHT - 1;
}

// All three corners are projected before any test, so sx and sy are written even for triangles
// that are then rejected. The order of tests is back-facing first, then depth, then the screen.
bool ProjectAndTestScalar(const Projection& p, RenderTriangle& t) {
  ProjectCorner(p, t.v[0]);
  ProjectCorner(p, t.v[1]);
  ProjectCorner(p, t.v[2]);
  if (IsBackFacing(t)) return false;
  if (t.v[0].z < 0 || t.v[1].z < 0 || t.v[2].z < 0) return false;
  return OnScreen(t.v[0]) || OnScreen(t.v[1]) || OnScreen(t.v[2]);
}

bool ProjectAndTest(const Projection& p, RenderTriangle& t) {
#if !QV_SIMD_SSE2
  return ProjectAndTestScalar(p, t);
#else
  RenderVertex* v = t.v;
  // Lane k holds corner k; the fourth lane (z = 1, in front, at the centre) is never looked at.
  const __m128 x = _mm_setr_ps(v[0].x, v[1].x, v[2].x, 0.0f);
  const __m128 y = _mm_setr_ps(v[0].y, v[1].y, v[2].y, 0.0f);
  const __m128 z = _mm_setr_ps(v[0].z, v[1].z, v[2].z, 1.0f);
  const __m128 zero = _mm_setzero_ps();
  const __m128 atEye = _mm_cmpeq_ps(z, zero);  // +0 and -0, as z == 0.0f
  // A corner at z == 0 is divided as if it were at -1, so its k is -focalLength instead of an
  // infinity.
  const __m128 d = _mm_or_ps(_mm_and_ps(atEye, _mm_set1_ps(-1.0f)), _mm_andnot_ps(atEye, z));
  const __m128 k = _mm_div_ps(_mm_set1_ps(p.focalLength), d);
  const __m128 sx =
      _mm_mul_ps(_mm_add_ps(_mm_mul_ps(x, k), _mm_set1_ps(p.centerX)), _mm_set1_ps(p.scaleX));
  const __m128 sy =
      _mm_mul_ps(_mm_add_ps(_mm_mul_ps(y, k), _mm_set1_ps(p.centerY)), _mm_set1_ps(p.scaleY));
  const float sx0 = _mm_cvtss_f32(sx);
  const float sx1 = _mm_cvtss_f32(_mm_shuffle_ps(sx, sx, 1));
  const float sx2 = _mm_cvtss_f32(_mm_shuffle_ps(sx, sx, 2));
  const float sy0 = _mm_cvtss_f32(sy);
  const float sy1 = _mm_cvtss_f32(_mm_shuffle_ps(sy, sy, 1));
  const float sy2 = _mm_cvtss_f32(_mm_shuffle_ps(sy, sy, 2));
  v[0].sx = sx0, v[0].sy = sy0;
  v[1].sx = sx1, v[1].sy = sy1;
  v[2].sx = sx2, v[2].sy = sy2;
  // IsBackFacing's product, in its order.
  const float c = (sx1 - sx0) * (sy2 - sy0) - (sy1 - sy0) * (sx2 - sx0);
  if (c < 0) return false;
  // Only the three corner lanes count; bit 3 is the padding lane.
  if ((_mm_movemask_ps(_mm_cmplt_ps(z, zero)) & 7) != 0) return false;
  const __m128 onScreen = _mm_and_ps(
      _mm_and_ps(_mm_cmpge_ps(sx, zero), _mm_cmple_ps(sx, _mm_set1_ps(float(WIDTH - 1)))),
      _mm_and_ps(_mm_cmpge_ps(sy, zero), _mm_cmple_ps(sy, _mm_set1_ps(float(HEIGHT - 1)))));
  return (_mm_movemask_ps(onScreen) & 7) != 0;
#endif
}

void FlushFrame() {
  SortList& list = sortList;
  // count is zeroed before both early returns, so either return leaves the sort list empty.
  list.count = 0;
  if (!list.entries) return;  // no store before RendererInit
  // Without a target nothing could be drawn: frames run without a picture skip the whole stage.
  if (render.renderTarget.pixels == nullptr) return;
  const bool textured = render.capTexture != 0;
  const Projection projection = CurrentProjection();
  for (int i = 0; i < triangleList.count; ++i) {
    RenderTriangle& t = triangleList.slots[i];
    if (!ProjectAndTest(projection, t)) continue;
    SortEntry& e = list.entries[list.count++];
    e.triangle = i;
    e.depthKey = DepthKey(t.v[0].z, t.v[1].z, t.v[2].z);
    // The entry gets -1 when texturing is off, whatever texture the triangle was given.
    e.texture = textured ? triangleList.textureId[i] : -1;
    e.wireframe = triangleList.wireframe[i];
  }
  DepthSort(list);
  DrawSortedTriangles(list);
}

static void EnsureScratch(SortList& list) {
  // Allocated on the first sort of two or more entries, sized for MAX_TRIANGLES entries, and
  // reused by later sorts.
  if (!list.scratch) list.scratch = MakeZeroedArray<SortEntry>(MAX_TRIANGLES);
}

void DepthSort(SortList& list) {
  if (list.count <= 1) return;
  EnsureScratch(list);
  SortEntry* entries = list.entries.get();
  SortEntry* scratch = list.scratch.get();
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
  // Walking from 255 down gives each bucket the start just after all larger ones. For example, 3
  // keys with low byte 255 and 2 with low byte 7 give lowNext[255] = 0 and lowNext[7] = 3.
  for (int b = 255; b >= 0; --b) {
    lowNext[b] = lowAt;
    lowAt += lowCounts[b];
    highNext[b] = highAt;
    highAt += highCounts[b];
  }
  // Each pass walks its input in order, so equal bytes keep their order and the low-byte order
  // survives within each high byte. Keys 0x0102, 0x0201, 0x0101 end as 0x0201, 0x0102, 0x0101.
  for (int i = 0; i < n; ++i) scratch[lowNext[entries[i].depthKey & 0xFF]++] = entries[i];
  for (int i = 0; i < n; ++i) entries[highNext[scratch[i].depthKey >> 8]++] = scratch[i];
}
