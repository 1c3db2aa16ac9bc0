// Triangle set-up shared by both fills, and the choice of span loop for each half.
#include "render/triangle_fill.h"

#include <cmath>
#include <utility>

#include "render/triangle_spans.h"

namespace {

// Span loop for a frame-buffer write rule: blend mode 4 stores, 0..3 and 5..7 combine, anything
// else leaves the frame unchanged (nullptr: nothing to do).
template <bool Reference, class Light>
SpanFn PickWrite(int blendMode) {
  switch (blendMode) {
    case COMBINE_COPY: return &DrawSpans<StoreWrite, Light, !Reference>;
    case 0: return &DrawSpans<CombineWrite<0, Reference>, Light, !Reference>;
    case 1: return &DrawSpans<CombineWrite<1, Reference>, Light, !Reference>;
    case 2: return &DrawSpans<CombineWrite<2, Reference>, Light, !Reference>;
    case 3: return &DrawSpans<CombineWrite<3, Reference>, Light, !Reference>;
    case 5: return &DrawSpans<CombineWrite<5, Reference>, Light, !Reference>;
    case 6: return &DrawSpans<CombineWrite<6, Reference>, Light, !Reference>;
    case 7: return &DrawSpans<CombineWrite<7, Reference>, Light, !Reference>;
    default: return nullptr;
  }
}

// Lightmap mode 4 and modes outside 0..7 leave the texel as it is: the plain textured loop.
template <bool Reference>
SpanFn PickSpans(int blendMode, int lightmapBlend, bool lightmapped) {
  if (!lightmapped) return PickWrite<Reference, NoLightmap>(blendMode);
  switch (lightmapBlend) {
    case 0: return PickWrite<Reference, LightmapCombine<0, Reference>>(blendMode);
    case 1: return PickWrite<Reference, LightmapCombine<1, Reference>>(blendMode);
    case 2: return PickWrite<Reference, LightmapCombine<2, Reference>>(blendMode);
    case 3: return PickWrite<Reference, LightmapCombine<3, Reference>>(blendMode);
    case 5: return PickWrite<Reference, LightmapCombine<5, Reference>>(blendMode);
    case 6: return PickWrite<Reference, LightmapCombine<6, Reference>>(blendMode);
    case 7: return PickWrite<Reference, LightmapCombine<7, Reference>>(blendMode);
    default: return PickWrite<Reference, NoLightmap>(blendMode);
  }
}

SpanFn PickSpans(const FillMode& mode, int writeRule, bool lightmapped) {
  switch (mode.form) {
    case SpanForm::Reference: return PickSpans<true>(writeRule, mode.lightmapBlend, lightmapped);
    case SpanForm::Sse2: return PickSpans<false>(writeRule, mode.lightmapBlend, lightmapped);
    default:
      if (Avx2SpansAvailable()) return PickSpansAvx2(writeRule, mode.lightmapBlend, lightmapped);
      return PickSpans<false>(writeRule, mode.lightmapBlend, lightmapped);
  }
}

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
// each non-empty half to drawHalf(left, right, firstRow, rowCount, gradients).
template <class DrawHalf>
void SetUpTriangle(const RenderTriangle& triangle, DrawHalf&& drawHalf) {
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

void RunLightmapSpans(const FillMode& mode, int writeRule, const Edge& left, const Edge& right,
                      int firstRow, int rowCount, const SpanGradients& g, Image texture,
                      Image lightmap) {
  if (!HasPixels(mode.target) || !IsDrawableTexture(texture) || !IsDrawableTexture(lightmap)) return;
  if (SpanFn spans = PickSpans(mode, writeRule, true)) {
    spans(mode.target, left, right, firstRow, rowCount, g, texture.pixels, lightmap.pixels);
  }
}

}  // namespace

bool IsDrawableTexture(const Image& image) {
  return image.width == 256 && image.height == 256 && image.pixels != nullptr;
}

void FillTexturedTriangle(const FillMode& mode, Image texture, const RenderTriangle& triangle) {
  if (!HasPixels(mode.target) || !IsDrawableTexture(texture)) return;
  if (!CornersInside(mode.target, triangle)) return;
  SetUpTriangle(triangle, [&](const Edge& left, const Edge& right, int firstRow, int rowCount,
                              const SpanGradients& g) {
    // read per half: the write rule is fixed for the whole span loop
    if (SpanFn spans = PickSpans(mode, mode.blendMode, false)) {
      spans(mode.target, left, right, firstRow, rowCount, g, texture.pixels, nullptr);
    }
  });
}

void FillLightmappedTriangle(const FillMode& mode, Image texture, Image lightmap,
                             const RenderTriangle& triangle) {
  if (!HasPixels(mode.target) || !IsDrawableTexture(texture) || !IsDrawableTexture(lightmap)) return;
  if (!CornersInside(mode.target, triangle)) return;
  SetUpTriangle(triangle, [&](const Edge& left, const Edge& right, int firstRow, int rowCount,
                              const SpanGradients& g) {
    if (mode.blendMode == COMBINE_COPY) {
      LightmapSpans(mode, left, right, firstRow, rowCount, g.dudx, g.dvdx, g.dludx, g.dlvdx, texture,
                    lightmap);
    } else {
      LightmapSpansBlended(mode, left, right, firstRow, rowCount, g.dudx, g.dvdx, g.dludx, g.dlvdx,
                           texture, lightmap);
    }
  });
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
