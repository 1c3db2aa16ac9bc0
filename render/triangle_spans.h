// The span loop of both triangle fills, written once over its write rule and its lightmap rule.
#pragma once

#include <cstdint>

#include "image/image.h"
#include "render/combine.h"
#include "render/edge.h"
#include "render/fixed16.h"

// Texture and lightmap steps per pixel along a row, 16.16, constant over a triangle.
struct SpanGradients {
  Fixed16 dudx = 0, dvdx = 0, dludx = 0, dlvdx = 0;
};

// Write rules: how the shaded texel s reaches the frame pixel d.
struct StoreWrite {
  static void Put(uint32_t& d, uint32_t s) { d = s; }
};
template <int Mode, bool Reference>
struct CombineWrite {
  static void Put(uint32_t& d, uint32_t s) {
    d = Reference ? CombineScalar<Mode>(d, s) : CombineSse2<Mode>(d, s);
  }
};

// Lightmap rules: how the lumel l shades the texel t before it is written.
struct NoLightmap {
  static constexpr bool USED = false;
  static uint32_t Apply(uint32_t t, uint32_t) { return t; }
};
template <int Mode, bool Reference>
struct LightmapCombine {
  static constexpr bool USED = true;
  static uint32_t Apply(uint32_t t, uint32_t l) {
    return Reference ? CombineScalar<Mode>(t, l) : CombineSse2<Mode>(t, l);
  }
};

// Fills rowCount rows from firstRow between two edges. Each row covers columns ceil(xL) to
// ceil(xR) - 1 and starts with the left edge's texture position as it is (no horizontal pre-step);
// the edges then step by trunc(value + step). texels (and lumels) are 65536 pixels, pitch 256.
template <class Write, class Light>
void DrawSpans(Image target, const Edge& left, const Edge& right, int firstRow, int rowCount,
               const SpanGradients& g, const uint32_t* texels, const uint32_t* lumels) {
  Fixed16 xL = FloatToFixed16(left.x);
  Fixed16 xR = FloatToFixed16(right.x);
  Fixed16 uL = FloatToFixed16(left.u);
  Fixed16 vL = FloatToFixed16(left.v);
  Fixed16 luL = FloatToFixed16(left.lu);
  Fixed16 lvL = FloatToFixed16(left.lv);
  const int64_t size = static_cast<int64_t>(target.width) * target.height;
  int64_t rowOffset = static_cast<int64_t>(firstRow) * target.width;

  for (int row = 0; row < rowCount; ++row, rowOffset += target.width) {
    const int32_t xs = CeilFixed16(xL);
    const int32_t n = CeilFixed16(xR) - xs;
    if (n >= 1) {
      // A sliver whose rows round beyond its corners can reach outside the target: the part of a
      // span outside the pixel array is skipped, every pixel inside is written as it would be.
      const int64_t begin = rowOffset + xs;
      const int64_t end = begin + n < size ? begin + n : size;
      const int64_t skip = begin < 0 ? -begin : 0;
      if (begin + skip < end) {
        const uint32_t k = static_cast<uint32_t>(skip);
        Fixed16 u = AddWrap(uL, static_cast<Fixed16>(k * static_cast<uint32_t>(g.dudx)));
        Fixed16 v = AddWrap(vL, static_cast<Fixed16>(k * static_cast<uint32_t>(g.dvdx)));
        Fixed16 lu = AddWrap(luL, static_cast<Fixed16>(k * static_cast<uint32_t>(g.dludx)));
        Fixed16 lv = AddWrap(lvL, static_cast<Fixed16>(k * static_cast<uint32_t>(g.dlvdx)));
        uint32_t* p = target.pixels + (begin + skip);
        uint32_t* const stop = target.pixels + end;
        for (; p < stop; ++p) {
          uint32_t s = texels[TexelIndex(u, v)];
          if constexpr (Light::USED) {
            s = Light::Apply(s, lumels[TexelIndex(lu, lv)]);
            lu = AddWrap(lu, g.dludx);
            lv = AddWrap(lv, g.dlvdx);
          }
          Write::Put(*p, s);
          u = AddWrap(u, g.dudx);
          v = AddWrap(v, g.dvdx);
        }
      }
    }
    xL = StepFixed16(xL, left.dx);
    xR = StepFixed16(xR, right.dx);
    uL = StepFixed16(uL, left.du);
    vL = StepFixed16(vL, left.dv);
    if constexpr (Light::USED) {
      luL = StepFixed16(luL, left.dlu);
      lvL = StepFixed16(lvL, left.dlv);
    }
  }
}
