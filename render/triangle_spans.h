// The span loop of both triangle fills, written once over its write rule and its lightmap rule.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "base/simd.h"
#include "image/image.h"
#include "render/combine.h"
#include "render/edge.h"
#include "render/fixed16.h"

#if QV_SIMD_SSE2
#include <emmintrin.h>
#endif

// Texture and lightmap steps per pixel along a row, 16.16, constant over a triangle.
struct SpanGradients {
  Fixed16 dudx = 0, dvdx = 0, dludx = 0, dlvdx = 0;
};

// Write rules: how the shaded texel s reaches the frame pixel d; Put4 does four adjacent pixels.
struct StoreWrite {
  static void Put(uint32_t& d, uint32_t s) { d = s; }
#if QV_SIMD_SSE2
  static void Put4(uint32_t* d, __m128i s4) { _mm_storeu_si128(reinterpret_cast<__m128i*>(d), s4); }
#endif
};
template <int Mode, bool Reference>
struct CombineWrite {
  static void Put(uint32_t& d, uint32_t s) {
    d = Reference ? CombineScalar<Mode>(d, s) : CombineFast<Mode>(d, s);
  }
#if QV_SIMD_SSE2
  static void Put4(uint32_t* d, __m128i s4) {
    __m128i* p = reinterpret_cast<__m128i*>(d);
    _mm_storeu_si128(p, CombineSse2Quad<Mode>(_mm_loadu_si128(p), s4));
  }
#endif
};

// Lightmap rules: how the lumel l shades the texel t before it is written.
struct NoLightmap {
  static constexpr bool USED = false;
  static uint32_t Apply(uint32_t t, uint32_t) { return t; }
#if QV_SIMD_SSE2
  static __m128i Apply4(__m128i t4, __m128i) { return t4; }
#endif
};
template <int Mode, bool Reference>
struct LightmapCombine {
  static constexpr bool USED = true;
  static uint32_t Apply(uint32_t t, uint32_t l) {
    return Reference ? CombineScalar<Mode>(t, l) : CombineFast<Mode>(t, l);
  }
#if QV_SIMD_SSE2
  static __m128i Apply4(__m128i t4, __m128i l4) { return CombineSse2Quad<Mode>(t4, l4); }
#endif
};

#if QV_SIMD_SSE2
// Texel indices of four positions (u, v) at once, as TexelIndex computes them.
inline __m128i TexelIndex4(__m128i u4, __m128i v4) {
  const __m128i sum = _mm_add_epi32(_mm_slli_epi32(_mm_srai_epi32(v4, 16), 8), _mm_srai_epi32(u4, 16));
  return _mm_and_si128(sum, _mm_set1_epi32(0xFFFF));
}

// Four texels fetched at four indices; the indices leave the register two at a time.
inline __m128i Gather4(const uint32_t* texels, __m128i index4) {
  const uint64_t i01 = static_cast<uint64_t>(_mm_cvtsi128_si64(index4));
  const uint64_t i23 = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(index4, index4)));
  const __m128i t0 = _mm_cvtsi32_si128(static_cast<int>(texels[static_cast<uint32_t>(i01)]));
  const __m128i t1 = _mm_cvtsi32_si128(static_cast<int>(texels[i01 >> 32]));
  const __m128i t2 = _mm_cvtsi32_si128(static_cast<int>(texels[static_cast<uint32_t>(i23)]));
  const __m128i t3 = _mm_cvtsi32_si128(static_cast<int>(texels[i23 >> 32]));
  return _mm_unpacklo_epi64(_mm_unpacklo_epi32(t0, t1), _mm_unpacklo_epi32(t2, t3));
}

// Four lanes start, start + step, start + 2 step, start + 3 step (wrapping like the scalar adds).
inline __m128i Ramp4(Fixed16 start, Fixed16 step) {
  const __m128i s = _mm_set1_epi32(step);
  const __m128i s2 = _mm_add_epi32(s, s);
  return _mm_add_epi32(_mm_set1_epi32(start),
                       _mm_unpacklo_epi64(_mm_unpacklo_epi32(_mm_setzero_si128(), s),
                                          _mm_unpacklo_epi32(s2, _mm_add_epi32(s2, s))));
}

#endif

// One row: count pixels from p, texture position (u, v) and lightmap position (lu, lv) at the first.
// The plain form walks pixel by pixel; the SSE2 form computes four positions and addresses at once
// and writes four pixels per step, leaving the last few to the plain loop.
template <class Write, class Light, bool Vector>
[[gnu::always_inline]] inline void FillRow(uint32_t* p, int64_t count, Fixed16 u, Fixed16 v, Fixed16 lu, Fixed16 lv,
                    SpanGradients g, const uint32_t* texels, const uint32_t* lumels) {
#if QV_SIMD_SSE2
  if constexpr (Vector) {
    if (count >= 4) {
      __m128i u4 = Ramp4(u, g.dudx), v4 = Ramp4(v, g.dvdx);
      __m128i lu4 = Ramp4(lu, g.dludx), lv4 = Ramp4(lv, g.dlvdx);
      const __m128i du4 = _mm_slli_epi32(_mm_set1_epi32(g.dudx), 2);
      const __m128i dv4 = _mm_slli_epi32(_mm_set1_epi32(g.dvdx), 2);
      const __m128i dlu4 = _mm_slli_epi32(_mm_set1_epi32(g.dludx), 2);
      const __m128i dlv4 = _mm_slli_epi32(_mm_set1_epi32(g.dlvdx), 2);
      for (; count >= 8; count -= 8, p += 8) {
        // two independent groups of four per step, so address work and fetches overlap
        const __m128i u4b = _mm_add_epi32(u4, du4), v4b = _mm_add_epi32(v4, dv4);
        __m128i s4 = Gather4(texels, TexelIndex4(u4, v4));
        __m128i s4b = Gather4(texels, TexelIndex4(u4b, v4b));
        if constexpr (Light::USED) {
          const __m128i lu4b = _mm_add_epi32(lu4, dlu4), lv4b = _mm_add_epi32(lv4, dlv4);
          s4 = Light::Apply4(s4, Gather4(lumels, TexelIndex4(lu4, lv4)));
          s4b = Light::Apply4(s4b, Gather4(lumels, TexelIndex4(lu4b, lv4b)));
          lu4 = _mm_add_epi32(lu4b, dlu4);
          lv4 = _mm_add_epi32(lv4b, dlv4);
        }
        Write::Put4(p, s4);
        Write::Put4(p + 4, s4b);
        u4 = _mm_add_epi32(u4b, du4);
        v4 = _mm_add_epi32(v4b, dv4);
      }
      for (; count >= 4; count -= 4, p += 4) {
        __m128i s4 = Gather4(texels, TexelIndex4(u4, v4));
        if constexpr (Light::USED) {
          s4 = Light::Apply4(s4, Gather4(lumels, TexelIndex4(lu4, lv4)));
          lu4 = _mm_add_epi32(lu4, dlu4);
          lv4 = _mm_add_epi32(lv4, dlv4);
        }
        Write::Put4(p, s4);
        u4 = _mm_add_epi32(u4, du4);
        v4 = _mm_add_epi32(v4, dv4);
      }
      u = _mm_cvtsi128_si32(u4);
      v = _mm_cvtsi128_si32(v4);
      lu = _mm_cvtsi128_si32(lu4);
      lv = _mm_cvtsi128_si32(lv4);
    }
  }
#endif
  for (uint32_t* const stop = p + count; p < stop; ++p) {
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

// Where one row's pixels start and how many there are, with the texture position of the first.
struct RowSpan {
  int64_t begin = 0, count = 0;
  Fixed16 u = 0, v = 0, lu = 0, lv = 0;
};

// The row between the running edge values xL and xR, rowOffset pixels into a target of size
// pixels: columns ceil(xL) to ceil(xR) - 1, starting with the left edge's texture position as it is
// (no horizontal pre-step). False when no pixel of the row is drawn.
[[gnu::always_inline]] inline bool SpanOfRow(int64_t size, int64_t rowOffset, Fixed16 xL, Fixed16 xR,
                                             Fixed16 uL, Fixed16 vL, Fixed16 luL, Fixed16 lvL,
                                             const SpanGradients& g, RowSpan& row) {
  const int32_t xs = CeilFixed16(xL);
  const int32_t n = CeilFixed16(xR) - xs;
  if (n < 1) return false;
  // A sliver whose rows round beyond its corners can reach outside the target: the part of a
  // span outside the pixel array is skipped, every pixel inside is written as it would be.
  const int64_t begin = rowOffset + xs;
  const int64_t end = begin + n < size ? begin + n : size;
  if (begin >= 0 && begin < end) {
    row = {begin, end - begin, uL, vL, luL, lvL};
    return true;
  }
  if (begin >= end || end <= 0) return false;
  const uint32_t k = static_cast<uint32_t>(-begin);
  row = {0, end, AddWrap(uL, static_cast<Fixed16>(k * static_cast<uint32_t>(g.dudx))),
         AddWrap(vL, static_cast<Fixed16>(k * static_cast<uint32_t>(g.dvdx))),
         AddWrap(luL, static_cast<Fixed16>(k * static_cast<uint32_t>(g.dludx))),
         AddWrap(lvL, static_cast<Fixed16>(k * static_cast<uint32_t>(g.dlvdx)))};
  return true;
}

// Walks rowCount rows from firstRow between two edges, handing each row to SpanRow; the edges then
// step by trunc(value + step), the sum formed exactly in double precision. The reference form.
template <bool Lightmapped, class RowFill>
inline void WalkRows(Image target, const Edge& left, const Edge& right, int firstRow, int rowCount,
                     const SpanGradients& g, RowFill&& fill) {
  Fixed16 xL = TruncToInt32(left.x);
  Fixed16 xR = TruncToInt32(right.x);
  Fixed16 uL = TruncToInt32(left.u);
  Fixed16 vL = TruncToInt32(left.v);
  Fixed16 luL = TruncToInt32(left.lu);
  Fixed16 lvL = TruncToInt32(left.lv);
  const int64_t size = static_cast<int64_t>(target.width) * target.height;
  int64_t rowOffset = static_cast<int64_t>(firstRow) * target.width;

  for (int row = 0; row < rowCount; ++row, rowOffset += target.width) {
    RowSpan span;
    if (SpanOfRow(size, rowOffset, xL, xR, uL, vL, luL, lvL, g, span)) {
      fill(target.pixels + span.begin, span.count, span.u, span.v, span.lu, span.lv);
    }
    xL = StepFixed16(xL, left.dx);
    xR = StepFixed16(xR, right.dx);
    uL = StepFixed16(uL, left.du);
    vL = StepFixed16(vL, left.dv);
    if constexpr (Lightmapped) {
      luL = StepFixed16(luL, left.dlu);
      lvL = StepFixed16(lvL, left.dlv);
    }
  }
}

// The span loop of one triangle half in the reference form. texels (and lumels) are 65536 pixels,
// pitch 256.
using SpanFn = void (*)(Image target, const Edge& left, const Edge& right, int firstRow, int rowCount,
                        const SpanGradients& g, const uint32_t* texels, const uint32_t* lumels);

template <class Write, class Light>
void DrawSpans(Image target, const Edge& left, const Edge& right, int firstRow, int rowCount,
               const SpanGradients& g, const uint32_t* texels, const uint32_t* lumels) {
  WalkRows<Light::USED>(target, left, right, firstRow, rowCount, g,
                        [&](uint32_t* p, int64_t count, Fixed16 u, Fixed16 v, Fixed16 lu, Fixed16 lv) {
                          FillRow<Write, Light, false>(p, count, u, v, lu, lv, g, texels, lumels);
                        });
}

// One triangle half as the fast span loops take it: the values the rows read from the two edges on
// the first row, as the reference walk holds them (whole 16.16 numbers), and their steps per row as
// whole numbers (see WholeStep), so a row steps with integer adds. u, v, lu, lv are the left edge's.
// No default values: the set-up writes every field, and zeroing two of these per triangle costs
// more than a small triangle's set-up.
struct HalfSpans {
  int firstRow, rowCount;
  Fixed16 xL, xR, u, v, lu, lv;
  int64_t dxL, dxR, du, dv, dlu, dlv;
};

// The running values of a half's walk: the same as WalkRows holds, stepped with integer adds.
template <bool Lightmapped>
struct HalfWalk {
  Fixed16 xL, xR, u, v, lu, lv;
  int64_t rowOffset;

  [[gnu::always_inline]] HalfWalk(const HalfSpans& h, int width)
      : xL(h.xL), xR(h.xR), u(h.u), v(h.v), lu(h.lu), lv(h.lv),
        rowOffset(static_cast<int64_t>(h.firstRow) * width) {}

  [[gnu::always_inline]] bool Span(int64_t size, const SpanGradients& g, RowSpan& row) const {
    return SpanOfRow(size, rowOffset, xL, xR, u, v, lu, lv, g, row);
  }

  [[gnu::always_inline]] void Step(const HalfSpans& h, int width) {
    xL = StepWhole(xL, h.dxL);
    xR = StepWhole(xR, h.dxR);
    u = StepWhole(u, h.du);
    v = StepWhole(v, h.dv);
    if constexpr (Lightmapped) {
      lu = StepWhole(lu, h.dlu);
      lv = StepWhole(lv, h.dlv);
    }
    rowOffset += width;
  }
};

// The span loops of a whole triangle (one or two halves, top first) in a fast form: chosen once per
// triangle, so one call draws it.
using HalvesFn = void (*)(Image target, const HalfSpans* halves, int halfCount, const SpanGradients& g,
                          const uint32_t* texels, const uint32_t* lumels);

template <class Write, class Light>
void DrawHalves(Image target, const HalfSpans* halves, int halfCount, const SpanGradients& g,
                const uint32_t* texels, const uint32_t* lumels) {
  const int64_t size = static_cast<int64_t>(target.width) * target.height;
  for (const HalfSpans* h = halves; h < halves + halfCount; ++h) {
    HalfWalk<Light::USED> walk(*h, target.width);
    for (int row = 0; row < h->rowCount; ++row, walk.Step(*h, target.width)) {
      RowSpan span;
      if (walk.Span(size, g, span)) {
        FillRow<Write, Light, true>(target.pixels + span.begin, span.count, span.u, span.v, span.lu, span.lv,
                                    g, texels, lumels);
      }
    }
  }
}

// The span loops of one form for every lightmap rule and write rule, written once over both and
// stamped out into a table: entry [CombineModeIndex(lightmap mode)][CombineModeIndex(blend mode)],
// the lightmap index COMBINE_OTHER_MODES for a triangle without a lightmap. Lightmap mode 4 and
// modes outside 0..7 leave the texel as it is (the plain textured loop); blend mode 4 stores the
// texel, and blend modes outside 0..7 leave the frame unchanged (nullptr: nothing to draw).
template <class Fn>
using SpanTable = std::array<std::array<Fn, COMBINE_MODE_INDICES>, COMBINE_MODE_INDICES>;

// Form names a form's rules and loop: Fn, Store, Combine<Mode>, Unlit, Lit<Mode>, Spans<Write, Light>.
template <class Form>
constexpr SpanTable<typename Form::Fn> MakeSpanTable() {
  return PerCombineMode([]<int LightMode>() {
    using Light = std::conditional_t<LightMode == COMBINE_COPY || LightMode == COMBINE_OTHER_MODES,
                                     typename Form::Unlit, typename Form::template Lit<LightMode>>;
    return PerCombineMode([]<int WriteMode>() -> typename Form::Fn {
      if constexpr (WriteMode == COMBINE_OTHER_MODES) {
        return nullptr;
      } else if constexpr (WriteMode == COMBINE_COPY) {
        return Form::template Spans<typename Form::Store, Light>;
      } else {
        return Form::template Spans<typename Form::template Combine<WriteMode>, Light>;
      }
    });
  });
}

// The loop of a table for a triangle drawn in blendMode, lightmapped or not.
template <class Fn>
Fn PickSpans(const SpanTable<Fn>& table, int blendMode, int lightmapBlend, bool lightmapped) {
  const int light = lightmapped ? CombineModeIndex(lightmapBlend) : COMBINE_OTHER_MODES;
  return table[light][CombineModeIndex(blendMode)];
}

// The reference form: per-half walks, pixel by pixel, the plain combiner.
struct ReferenceSpans {
  using Fn = SpanFn;
  using Store = StoreWrite;
  template <int Mode>
  using Combine = CombineWrite<Mode, true>;
  using Unlit = NoLightmap;
  template <int Mode>
  using Lit = LightmapCombine<Mode, true>;
  template <class W, class L>
  static constexpr Fn Spans = &DrawSpans<W, L>;
};

#if QV_SIMD_SSE2
// The fast set-up's form with span loops of four pixels a step in SSE2.
struct Sse2Spans {
  using Fn = HalvesFn;
  using Store = StoreWrite;
  template <int Mode>
  using Combine = CombineWrite<Mode, false>;
  using Unlit = NoLightmap;
  template <int Mode>
  using Lit = LightmapCombine<Mode, false>;
  template <class W, class L>
  static constexpr Fn Spans = &DrawHalves<W, L>;
};
#endif

#if QV_SIMD_AVX2
// The AVX2 span loops (eight pixels a step, texels fetched with gathers) for the fast set-up. Only
// to be called when CpuHasAvx2().
extern const SpanTable<HalvesFn> AVX2_SPANS;
#endif
