// Triangle set-up shared by both fills, and the choice of span loop for each half.
#include "render/triangle_fill.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "base/simd.h"
#include "render/triangle_spans.h"

#if QV_SIMD_SSE2
#include <emmintrin.h>
#endif

namespace {

// The reference form runs the per-half loops of DrawSpans; the fast forms draw a whole triangle
// with one call of DrawHalves (or its AVX2 counterpart).
constexpr SpanTable<SpanFn> REFERENCE_SPANS = MakeSpanTable<ReferenceSpans>();
#if QV_SIMD_SSE2
constexpr SpanTable<HalvesFn> SSE2_SPANS = MakeSpanTable<Sse2Spans>();

// The fast forms' table for mode.form (which is not Reference): AVX2 for the fastest where this
// processor runs it, else SSE2.
const SpanTable<HalvesFn>& HalvesTable([[maybe_unused]] const FillMode& mode) {
#if QV_SIMD_AVX2
  if (mode.form == SpanForm::Fastest && CpuHasAvx2()) return AVX2_SPANS;
#endif
  return SSE2_SPANS;
}
#endif

bool HasPixels(const Image& image) {
  return image.pixels != nullptr && image.width > 0 && image.height > 0;
}

// The dispatcher only hands over triangles that pass this same test; anything else (NaN included)
// is refused here once per triangle rather than guarded per pixel.
bool CornersInside(const Image& target, const RenderTriangle& t) {
  const float maxX = static_cast<float>(target.width - 1);
  const float maxY = static_cast<float>(target.height - 1);
  for (const RenderVertex& c : t.v) {
    if (!(c.sx > 0.0f && c.sx < maxX && c.sy > 0.0f && c.sy < maxY)) return false;
  }
  return true;
}

// Sorts the corners by row, drops degenerate triangles, computes edges and gradients, and hands
// each non-empty half to drawHalf(left, right, firstRow, rowCount, gradients). The reference form.
template <class DrawHalf>
void SetUpTriangleReference(const RenderTriangle& triangle, DrawHalf&& drawHalf) {
  const RenderVertex* a = &triangle.v[0];
  const RenderVertex* b = &triangle.v[1];
  const RenderVertex* c = &triangle.v[2];
  int ya = CeilFixed16(ToFixed16(a->sy));
  int yb = CeilFixed16(ToFixed16(b->sy));
  int yc = CeilFixed16(ToFixed16(c->sy));
  // three swaps in this order; corners on the same row keep their order
  if (ya > yb) std::swap(a, b), std::swap(ya, yb);
  if (ya > yc) std::swap(a, c), std::swap(ya, yc);
  if (yb > yc) std::swap(b, c), std::swap(yb, yc);

  const float twiceArea = (b->sy - a->sy) * (c->sx - a->sx) - (c->sy - a->sy) * (b->sx - a->sx);
  if (std::fabs(twiceArea) < 0.5f) return;
  if (yc == ya) return;
  const int upperRows = yb - ya;
  const int lowerRows = yc - yb;

  const EdgeSlopes slopesAC = SlopesBetween(*a, *c);
  Edge upperAB, upperAC;
  if (upperRows > 0) {
    upperAB = EdgeFrom(*a, SlopesBetween(*a, *b), ya);
    upperAC = EdgeFrom(*a, slopesAC, ya);
  }

  // the long side AC at the middle corner's height
  const float t = b->sy - a->sy;
  RenderVertex middle;
  middle.sx = a->sx + t * slopesAC.dxdy;
  middle.sy = b->sy;
  middle.u = a->u + t * slopesAC.dudy;
  middle.v = a->v + t * slopesAC.dvdy;
  middle.lu = a->lu + t * slopesAC.dludy;
  middle.lv = a->lv + t * slopesAC.dlvdy;
  const float w = b->sx - middle.sx;
  if (std::fabs(w) < 0.1f) return;

  const SpanGradients g{ToFixed16((b->u - middle.u) / w), ToFixed16((b->v - middle.v) / w),
                        ToFixed16((b->lu - middle.lu) / w), ToFixed16((b->lv - middle.lv) / w)};
  const bool acIsLeft = middle.sx <= b->sx;

  if (upperRows > 0) {
    if (acIsLeft) drawHalf(upperAC, upperAB, ya, upperRows, g);
    else drawHalf(upperAB, upperAC, ya, upperRows, g);
  }
  if (lowerRows > 0) {
    const Edge lowerAC = EdgeFrom(middle, slopesAC, yb);  // restarted from the middle values
    const Edge lowerBC = EdgeFrom(*b, SlopesBetween(*b, *c), yb);
    if (acIsLeft) drawHalf(lowerAC, lowerBC, yb, lowerRows, g);
    else drawHalf(lowerBC, lowerAC, yb, lowerRows, g);
  }
}

#if QV_SIMD_SSE2
// The fast set-up computes what SetUpTriangleReference computes, with the same float operations in
// the same order, but holds a corner's u, v, lu, lv in the lanes of one register, works out only the
// values the span loops read (the right edge's texture position is never read), and converts the
// edge values straight to the whole numbers the row walk holds (see below).

// ToFixed16 on four lanes: NaN fails both comparisons as in the scalar form.
inline __m128i ToFixed16x4(__m128 f) {
  const __m128i inside = _mm_castps_si128(
      _mm_and_ps(_mm_cmpgt_ps(f, _mm_set1_ps(-32768.0f)), _mm_cmplt_ps(f, _mm_set1_ps(32768.0f))));
  const __m128i fixed = _mm_cvttps_epi32(_mm_mul_ps(f, _mm_set1_ps(65536.0f)));
  return _mm_or_si128(_mm_and_si128(inside, fixed),
                      _mm_andnot_si128(inside, _mm_set1_epi32(FIXED16_OUT_OF_RANGE)));
}

// The reference keeps each edge value and step as a float, float(ToFixed16(f)), and the walk takes
// it back as TruncToInt32 of that float. Both conversions are exact, so the fast set-up keeps the
// integer: f * 65536 is exact (a power of two), a float of magnitude 2^23 or more is already whole,
// so trunc leaves it a float value, and below 2^23 every integer is one; FIXED16_OUT_OF_RANGE is one
// too. A step is then a whole number of at most 2^31 (see WholeStep).

inline __m128 CoordsOf(const RenderVertex& p) { return _mm_setr_ps(p.u, p.v, p.lu, p.lv); }

// The slopes of one side, the four texture coordinates in lanes.
struct Side {
  float dxdy;
  __m128 duv;
};

// k is 1 / (q.sy - p.sy).
inline Side SideBetween(const RenderVertex& p, __m128 puv, const RenderVertex& q, __m128 quv, float k) {
  return {(q.sx - p.sx) * k, _mm_mul_ps(_mm_sub_ps(quv, puv), _mm_set1_ps(k))};
}

// The conditional swap of the row sort, as selects: which corner is higher is data, and a branch
// would be guessed wrong for about every other triangle.
inline void OrderPair(const RenderVertex*& p, int& yp, const RenderVertex*& q, int& yq) {
  const bool swap = yp > yq;
  const RenderVertex* const top = swap ? q : p;
  const RenderVertex* const bottom = swap ? p : q;
  const int yTop = swap ? yq : yp;
  const int yBottom = swap ? yp : yq;
  p = top;
  q = bottom;
  yp = yTop;
  yq = yBottom;
}

// The columns of a half's two sides on its first row, t below points at columns x0 and x1, and
// their steps, all in one register: lanes 0 and 1 hold t * slope + x, lanes 2 and 3 slope * 1 + 0,
// which is the slope itself (or +0 for -0, the same 16.16 value).
struct Columns {
  Fixed16 x0, x1;
  int64_t dx0, dx1;
};

inline Columns ColumnsAt(float t, float slope0, float x0, float slope1, float x1) {
  const __m128 at = _mm_add_ps(_mm_mul_ps(_mm_setr_ps(t, t, 1.0f, 1.0f), _mm_setr_ps(slope0, slope1, slope0, slope1)),
                               _mm_setr_ps(x0, x1, 0.0f, 0.0f));
  alignas(16) Fixed16 f[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(f), ToFixed16x4(at));
  return {f[0], f[1], f[2], f[3]};
}

// The half's edge columns: column 0 (the long edge AC) on the left when AC is the left edge.
inline void SetColumns(HalfSpans& h, const Columns& x, bool acIsLeft) {
  h.xL = acIsLeft ? x.x0 : x.x1;
  h.xR = acIsLeft ? x.x1 : x.x0;
  h.dxL = acIsLeft ? x.dx0 : x.dx1;
  h.dxR = acIsLeft ? x.dx1 : x.dx0;
}

// The left side's texture position at the half's first row and its steps per row.
template <bool Lightmapped>
inline void SetLeftCoords(HalfSpans& h, float t, const Side& left, __m128 uv) {
  alignas(16) Fixed16 start[4], step[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(start),
                  ToFixed16x4(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(t), left.duv), uv)));
  _mm_store_si128(reinterpret_cast<__m128i*>(step), ToFixed16x4(left.duv));
  h.u = start[0];
  h.v = start[1];
  h.du = step[0];
  h.dv = step[1];
  if constexpr (Lightmapped) {
    h.lu = start[2];
    h.lv = start[3];
    h.dlu = step[2];
    h.dlv = step[3];
  } else {
    h.lu = h.lv = 0;
    h.dlu = h.dlv = 0;
  }
}

// Fills halves[] top first and g; returns how many halves have rows (0: nothing to draw).
template <bool Lightmapped>
int SetUpHalves(const RenderTriangle& triangle, HalfSpans (&halves)[2], SpanGradients& g) {
  const RenderVertex* a = &triangle.v[0];
  const RenderVertex* b = &triangle.v[1];
  const RenderVertex* c = &triangle.v[2];
  int ya = CeilFixed16(ToFixed16(a->sy));
  int yb = CeilFixed16(ToFixed16(b->sy));
  int yc = CeilFixed16(ToFixed16(c->sy));
  OrderPair(a, ya, b, yb);
  OrderPair(a, ya, c, yc);
  OrderPair(b, yb, c, yc);

  const float twiceArea = (b->sy - a->sy) * (c->sx - a->sx) - (c->sy - a->sy) * (b->sx - a->sx);
  if (std::fabs(twiceArea) < 0.5f) return 0;
  if (yc == ya) return 0;
  const int upperRows = yb - ya;
  const int lowerRows = yc - yb;

  // the three sides' 1 / height in one division (a side of height 0 gives an unused infinity)
  alignas(16) float k[4];
  _mm_store_ps(k, _mm_div_ps(_mm_set1_ps(1.0f), _mm_setr_ps(c->sy - a->sy, b->sy - a->sy, c->sy - b->sy, 1.0f)));
  const __m128 auv = CoordsOf(*a), buv = CoordsOf(*b), cuv = CoordsOf(*c);
  const Side ac = SideBetween(*a, auv, *c, cuv, k[0]);
  const float t = b->sy - a->sy;
  const float middleX = a->sx + t * ac.dxdy;
  const __m128 middleUV = _mm_add_ps(auv, _mm_mul_ps(_mm_set1_ps(t), ac.duv));
  const float w = b->sx - middleX;
  if (std::fabs(w) < 0.1f) return 0;

  alignas(16) Fixed16 gradient[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(gradient),
                  ToFixed16x4(_mm_div_ps(_mm_sub_ps(buv, middleUV), _mm_set1_ps(w))));
  g = {gradient[0], gradient[1], gradient[2], gradient[3]};
  const bool acIsLeft = middleX <= b->sx;

  int count = 0;
  if (upperRows > 0) {
    const Side ab = SideBetween(*a, auv, *b, buv, k[1]);
    const float p = static_cast<float>(ya) - a->sy;
    const Columns x = ColumnsAt(p, ac.dxdy, a->sx, ab.dxdy, a->sx);  // AC, AB
    HalfSpans& h = halves[count++];
    h.firstRow = ya;
    h.rowCount = upperRows;
    SetColumns(h, x, acIsLeft);
    SetLeftCoords<Lightmapped>(h, p, acIsLeft ? ac : ab, auv);
  }
  if (lowerRows > 0) {
    const Side bc = SideBetween(*b, buv, *c, cuv, k[2]);
    const float p = static_cast<float>(yb) - b->sy;
    // AC restarts from its values at the middle corner's height
    const Columns x = ColumnsAt(p, ac.dxdy, middleX, bc.dxdy, b->sx);  // AC, BC
    HalfSpans& h = halves[count++];
    h.firstRow = yb;
    h.rowCount = lowerRows;
    SetColumns(h, x, acIsLeft);
    if (acIsLeft) {
      SetLeftCoords<Lightmapped>(h, p, ac, middleUV);
    } else {
      SetLeftCoords<Lightmapped>(h, p, bc, buv);
    }
  }
  return count;
}

// The fast forms' half from hand-made edges, when every step the walk reads is a whole number.
bool HalfFromEdges(const Edge& left, const Edge& right, int firstRow, int rowCount, HalfSpans& h) {
  h.firstRow = firstRow;
  h.rowCount = rowCount;
  h.xL = TruncToInt32(left.x);
  h.xR = TruncToInt32(right.x);
  h.u = TruncToInt32(left.u);
  h.v = TruncToInt32(left.v);
  h.lu = TruncToInt32(left.lu);
  h.lv = TruncToInt32(left.lv);
  return WholeStep(left.dx, h.dxL) && WholeStep(right.dx, h.dxR) && WholeStep(left.du, h.du) &&
         WholeStep(left.dv, h.dv) && WholeStep(left.dlu, h.dlu) && WholeStep(left.dlv, h.dlv);
}
#endif

// Whether the fill takes the reference set-up and span loops: asked for, or the only form this
// build has.
bool UsesReference(const FillMode& mode) { return mode.form == SpanForm::Reference || !QV_SIMD_SSE2; }

// Both fills after their image checks: the reference set-up and span loops per half, or the fast
// set-up and one call of the fast span loops for the whole triangle. The loop is picked once per
// triangle from the fill mode.
template <bool Lightmapped>
void FillTriangle(const FillMode& mode, const RenderTriangle& triangle, const uint32_t* texels,
                  const uint32_t* lumels) {
  if (!CornersInside(mode.target, triangle)) return;
  if (UsesReference(mode)) {
    const SpanFn spans = PickSpans(REFERENCE_SPANS, mode.blendMode, mode.lightmapBlend, Lightmapped);
    if (spans == nullptr) return;
    SetUpTriangleReference(triangle, [&](const Edge& left, const Edge& right, int firstRow, int rowCount,
                                         const SpanGradients& g) {
      spans(mode.target, left, right, firstRow, rowCount, g, texels, lumels);
    });
    return;
  }
#if QV_SIMD_SSE2
  const HalvesFn spans = PickSpans(HalvesTable(mode), mode.blendMode, mode.lightmapBlend, Lightmapped);
  if (spans == nullptr) return;
  HalfSpans halves[2];
  SpanGradients g;
  if (const int count = SetUpHalves<Lightmapped>(triangle, halves, g)) {
    spans(mode.target, halves, count, g, texels, lumels);
  }
#endif
}

void RunLightmapSpans(const FillMode& mode, int writeRule, const Edge& left, const Edge& right,
                      int firstRow, int rowCount, const SpanGradients& g, Image texture,
                      Image lightmap) {
  if (!HasPixels(mode.target) || !IsDrawableTexture(texture) || !IsDrawableTexture(lightmap)) return;
#if QV_SIMD_SSE2
  HalfSpans half{};
  if (!UsesReference(mode) && HalfFromEdges(left, right, firstRow, rowCount, half)) {
    if (HalvesFn spans = PickSpans(HalvesTable(mode), writeRule, mode.lightmapBlend, true)) {
      spans(mode.target, &half, 1, g, texture.pixels, lightmap.pixels);
    }
    return;
  }
#endif
  // fractional steps (never made by the set-up) take the reference walk
  if (SpanFn spans = PickSpans(REFERENCE_SPANS, writeRule, mode.lightmapBlend, true)) {
    spans(mode.target, left, right, firstRow, rowCount, g, texture.pixels, lightmap.pixels);
  }
}

}  // namespace

const char* SpanFormName(SpanForm form) {
  if (form == SpanForm::Reference || !QV_SIMD_SSE2) return "scalar";
  return form == SpanForm::Fastest && CpuHasAvx2() ? "avx2" : "sse2";
}

void FillTexturedTriangle(const FillMode& mode, Image texture, const RenderTriangle& triangle) {
  if (!HasPixels(mode.target) || !IsDrawableTexture(texture)) return;
  FillTriangle<false>(mode, triangle, texture.pixels, nullptr);
}

void FillLightmappedTriangle(const FillMode& mode, Image texture, Image lightmap,
                             const RenderTriangle& triangle) {
  if (!HasPixels(mode.target) || !IsDrawableTexture(texture) || !IsDrawableTexture(lightmap)) return;
  FillTriangle<true>(mode, triangle, texture.pixels, lightmap.pixels);
}

void LightmapSpans(const FillMode& mode, const Edge& left, const Edge& right, int firstRow,
                   int rowCount, Fixed16 dudx, Fixed16 dvdx, Fixed16 dludx, Fixed16 dlvdx,
                   Image texture, Image lightmap) {
  RunLightmapSpans(mode, COMBINE_COPY, left, right, firstRow, rowCount, {dudx, dvdx, dludx, dlvdx},
                   texture, lightmap);
}

void LightmapSpansBlended(const FillMode& mode, const Edge& left, const Edge& right, int firstRow,
                          int rowCount, Fixed16 dudx, Fixed16 dvdx, Fixed16 dludx, Fixed16 dlvdx,
                          Image texture, Image lightmap) {
  // the combiner does nothing in mode 4, so blended mode 4 leaves the frame alone
  if (mode.blendMode == COMBINE_COPY) return;
  RunLightmapSpans(mode, mode.blendMode, left, right, firstRow, rowCount,
                   {dudx, dvdx, dludx, dlvdx}, texture, lightmap);
}
