// The AVX2 form of the triangle span loops: eight texel addresses, gathers and blends per step.
#include "render/triangle_spans.h"

#if QV_SIMD_AVX2
#include <immintrin.h>

#include <cstdint>

// Everything below is compiled for AVX2 and only reached through AVX2_SPANS, which the caller
// uses only when CpuHasAvx2(). The headers above stay compiled for the base processor, so the
// inline functions they share with other files are the same everywhere.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

// The kernels below must melt into the row loop: without this the compiler leaves the larger
// blends as calls once a loop has taken in several of them.
#define QV_KERNEL [[gnu::always_inline]] inline

// The byte-per-channel combiner on eight pixels. Modes 0, 1 and 7 work on the even and the odd
// channels in place (a channel in the low or the high byte of a 16-bit lane), the others widen the
// channels to 16 bits as the SSE2 form does. Every product is at most 255 * 255, so it fits in 16 bits.

// (x * y) >> 8 per channel, both in low bytes; the result back in the low byte.
QV_KERNEL __m256i ProductLow(__m256i x, __m256i y) { return _mm256_srli_epi16(_mm256_mullo_epi16(x, y), 8); }

// The source alpha of each pixel copied into the low byte of both of its 16-bit lanes.
QV_KERNEL __m256i AlphaLanes(__m256i s) {
  const __m256i pick = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1,
                                        3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
  return _mm256_shuffle_epi8(s, pick);
}

// The source alpha of each pixel copied into the high byte of both of its 16-bit lanes.
QV_KERNEL __m256i AlphaLanesHigh(__m256i s) {
  const __m256i pick = _mm256_setr_epi8(-1, 3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15,
                                        -1, 3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15);
  return _mm256_shuffle_epi8(s, pick);
}

// The same rules as CombineLanes, on sixteen 16-bit lanes (four channels of four pixels per half).
template <int Mode>
QV_KERNEL __m256i CombineWide(__m256i d, __m256i s) {
  const __m256i k255 = _mm256_set1_epi16(255);
  if constexpr (Mode == COMBINE_AVERAGE) {
    return _mm256_srli_epi16(_mm256_add_epi16(d, s), 1);
  } else if constexpr (Mode == COMBINE_SELF_WEIGHTED) {
    __m256i w = _mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 0, 1, 2));
    w = _mm256_shufflehi_epi16(w, _MM_SHUFFLE(3, 0, 1, 2));
    const __m256i sum = _mm256_adds_epu16(_mm256_mullo_epi16(d, _mm256_sub_epi16(k255, w)), _mm256_mullo_epi16(s, w));
    return _mm256_srli_epi16(sum, 8);
  } else if constexpr (Mode == COMBINE_SUBTRACT) {
    return _mm256_subs_epu16(s, d);
  } else {  // COMBINE_ALPHA
    __m256i a = _mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm256_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm256_srli_epi16(
        _mm256_adds_epu16(_mm256_mullo_epi16(d, _mm256_sub_epi16(k255, a)), _mm256_mullo_epi16(s, a)), 8);
  }
}

template <int Mode>
QV_KERNEL __m256i Combine8(__m256i d, __m256i s) {
  if constexpr (Mode < 0 || Mode > 7 || Mode == COMBINE_COPY) {
    return d;
  } else if constexpr (Mode == COMBINE_MODULATE || Mode == COMBINE_ADD_MODULATED) {
    // (d * s) >> 8 in place: the even channels in the low bytes, the odd ones left in the high bytes,
    // where the high half of (d * 256) * (s * 256) is the whole product d * s.
    const __m256i lowByte = _mm256_set1_epi16(0x00FF), highByte = _mm256_set1_epi16(static_cast<int16_t>(0xFF00));
    const __m256i even = ProductLow(_mm256_and_si256(d, lowByte), _mm256_and_si256(s, lowByte));
    const __m256i odd = _mm256_mulhi_epu16(_mm256_and_si256(d, highByte), _mm256_and_si256(s, highByte));
    const __m256i product = _mm256_or_si256(even, _mm256_and_si256(odd, highByte));
    // min(255, s + product) is the unsigned saturating byte add
    if constexpr (Mode == COMBINE_MODULATE) return product;
    return _mm256_adds_epu8(s, product);
  } else if constexpr (Mode == COMBINE_ALPHA_ADD) {
    // The even channels (blue, red) stay in the low byte of their 16-bit lane and the odd ones
    // (green, alpha) in the high byte, the odd ones multiplied with the high half of a product by a
    // weight times 256: mulhi(x * 256, w * 256) = x * w and mulhi(x, w * 256) = (x * w) >> 8. The
    // blend d*(255-a) + s*a is at most 255 * 255, so the plain 16-bit add is exact.
    // With da = d * a, the blend d*(255-a) + s*a is 255*d - da + s*a (at most 255 * 255, so the
    // 16-bit sums, wrapping on the way, end exact) and the light (d * a) >> 8 is da's high byte.
    const __m256i lowByte = _mm256_set1_epi16(0x00FF), highByte = _mm256_set1_epi16(static_cast<int16_t>(0xFF00));
    const __m256i a = AlphaLanes(s);
    const __m256i a256 = AlphaLanesHigh(s);
    const __m256i dEven = _mm256_and_si256(d, lowByte), sEven = _mm256_and_si256(s, lowByte);
    const __m256i dOdd = _mm256_and_si256(d, highByte), sOdd = _mm256_and_si256(s, highByte);
    const __m256i daEven = _mm256_mullo_epi16(dEven, a);
    const __m256i daOdd = _mm256_mulhi_epu16(dOdd, a256);
    // 255 * d: d * 256 - d
    const __m256i d255Even = _mm256_sub_epi16(_mm256_slli_epi16(dEven, 8), dEven);
    const __m256i d255Odd = _mm256_sub_epi16(dOdd, _mm256_srli_epi16(dOdd, 8));
    const __m256i blendEven = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_sub_epi16(d255Even, daEven), _mm256_mullo_epi16(sEven, a)), 8);
    const __m256i blendOdd = _mm256_and_si256(
        _mm256_add_epi16(_mm256_sub_epi16(d255Odd, daOdd), _mm256_mulhi_epu16(sOdd, a256)), highByte);
    const __m256i litEven = _mm256_srli_epi16(daEven, 8);
    const __m256i litOdd = _mm256_and_si256(daOdd, highByte);
    return _mm256_adds_epu8(_mm256_or_si256(blendEven, blendOdd), _mm256_or_si256(litEven, litOdd));
  } else {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = CombineWide<Mode>(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(s, zero));
    const __m256i hi = CombineWide<Mode>(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(s, zero));
    return _mm256_packus_epi16(lo, hi);
  }
}

// Write rules on eight pixels; `mask` marks the lanes inside the span (all of them but in a row's
// last step), and the frame is neither read nor written outside it.
struct StoreWrite8 {
  QV_KERNEL static void Put(uint32_t* p, __m256i s) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), s); }
  QV_KERNEL static void PutMasked(uint32_t* p, __m256i s, __m256i mask) {
    _mm256_maskstore_epi32(reinterpret_cast<int*>(p), mask, s);
  }
};
template <int Mode>
struct CombineWrite8 {
  QV_KERNEL static void Put(uint32_t* p, __m256i s) {
    __m256i* q = reinterpret_cast<__m256i*>(p);
    _mm256_storeu_si256(q, Combine8<Mode>(_mm256_loadu_si256(q), s));
  }
  QV_KERNEL static void PutMasked(uint32_t* p, __m256i s, __m256i mask) {
    int* q = reinterpret_cast<int*>(p);
    _mm256_maskstore_epi32(q, mask, Combine8<Mode>(_mm256_maskload_epi32(q, mask), s));
  }
};

// Lightmap rules: the texel combined with the lumel under it, or left alone.
struct NoLightmap8 {
  static constexpr bool USED = false;
  QV_KERNEL static __m256i Apply(__m256i t, __m256i) { return t; }
};
template <int Mode>
struct LightmapCombine8 {
  static constexpr bool USED = true;
  QV_KERNEL static __m256i Apply(__m256i t, __m256i l) { return Combine8<Mode>(t, l); }
};

// Per-pixel steps of one coordinate: lane i holds i * step (for a row's first eight pixels) and
// eight holds 8 * step, both wrapping like the scalar adds. Computed once per triangle half.
struct Steps8 {
  __m256i lanes, eight;
};
QV_KERNEL Steps8 StepsOf(Fixed16 step) {
  const __m256i s = _mm256_set1_epi32(step);
  return {_mm256_mullo_epi32(s, _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)), _mm256_slli_epi32(s, 3)};
}

// TexelIndex for eight positions: the index's low byte is u's third byte and its high byte the
// sum of u's fourth and v's third (mod 256), so two byte shuffles and a 16-bit add make it. The
// indices stay inside 0..65535, so every gather lane is a valid texel even past the end of a span.
QV_KERNEL __m256i Fetch8(const uint32_t* texels, __m256i u, __m256i v) {
  const __m256i column = _mm256_setr_epi8(2, 3, -1, -1, 6, 7, -1, -1, 10, 11, -1, -1, 14, 15, -1, -1,
                                          2, 3, -1, -1, 6, 7, -1, -1, 10, 11, -1, -1, 14, 15, -1, -1);
  const __m256i row = _mm256_setr_epi8(-1, 2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1,
                                       -1, 2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1);
  const __m256i index = _mm256_add_epi16(_mm256_shuffle_epi8(u, column), _mm256_shuffle_epi8(v, row));
  return _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels), index, 4);
}

struct Gradients8 {
  Steps8 u, v, lu, lv;
};

// One row of count >= 1 pixels from p, eight a step; the last step writes only the lanes inside.
template <class Write, class Light>
QV_KERNEL void FillRow8(uint32_t* p, int64_t count, Fixed16 u, Fixed16 v, Fixed16 lu, Fixed16 lv,
                     const Gradients8& g, const uint32_t* texels, const uint32_t* lumels) {
  __m256i u8 = _mm256_add_epi32(_mm256_set1_epi32(u), g.u.lanes);
  __m256i v8 = _mm256_add_epi32(_mm256_set1_epi32(v), g.v.lanes);
  __m256i lu8 = _mm256_setzero_si256(), lv8 = _mm256_setzero_si256();
  if constexpr (Light::USED) {
    lu8 = _mm256_add_epi32(_mm256_set1_epi32(lu), g.lu.lanes);
    lv8 = _mm256_add_epi32(_mm256_set1_epi32(lv), g.lv.lanes);
  }
  auto shaded = [&]() __attribute__((always_inline)) {
    __m256i s = Fetch8(texels, u8, v8);
    if constexpr (Light::USED) s = Light::Apply(s, Fetch8(lumels, lu8, lv8));
    return s;
  };
  auto advance = [&]() __attribute__((always_inline)) {
    u8 = _mm256_add_epi32(u8, g.u.eight);
    v8 = _mm256_add_epi32(v8, g.v.eight);
    if constexpr (Light::USED) {
      lu8 = _mm256_add_epi32(lu8, g.lu.eight);
      lv8 = _mm256_add_epi32(lv8, g.lv.eight);
    }
  };
  for (; count > 8; count -= 8, p += 8) {
    Write::Put(p, shaded());
    advance();
  }
  if (count == 8) {
    Write::Put(p, shaded());
  } else {
    const __m256i mask =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(count)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    Write::PutMasked(p, shaded(), mask);
  }
}

template <class Write, class Light>
void DrawHalves8(Image target, const HalfSpans* halves, int halfCount, const SpanGradients& g,
                 const uint32_t* texels, const uint32_t* lumels) {
  const Gradients8 g8{StepsOf(g.dudx), StepsOf(g.dvdx), StepsOf(g.dludx), StepsOf(g.dlvdx)};
  const int64_t size = static_cast<int64_t>(target.width) * target.height;
  for (const HalfSpans* h = halves; h < halves + halfCount; ++h) {
    HalfWalk<Light::USED> walk(*h, target.width);
    for (int row = 0; row < h->rowCount; ++row, walk.Step(*h, target.width)) {
      RowSpan span;
      if (walk.Span(size, g, span)) {
        FillRow8<Write, Light>(target.pixels + span.begin, span.count, span.u, span.v, span.lu, span.lv, g8,
                               texels, lumels);
      }
    }
  }
}

// The AVX2 form's rules and loop, for the span table.
struct Avx2Spans {
  using Fn = HalvesFn;
  using Store = StoreWrite8;
  template <int Mode>
  using Combine = CombineWrite8<Mode>;
  using Unlit = NoLightmap8;
  template <int Mode>
  using Lit = LightmapCombine8<Mode>;
  template <class W, class L>
  static constexpr Fn Spans = &DrawHalves8<W, L>;
};

}  // namespace

#undef QV_KERNEL

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

constinit const SpanTable<HalvesFn> AVX2_SPANS = MakeSpanTable<Avx2Spans>();

#endif
