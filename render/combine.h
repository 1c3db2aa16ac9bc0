// The pixel combiner: eight ways to merge a source pixel into a destination pixel, per 8-bit channel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "base/simd.h"

#if QV_SIMD_SSE2
#include <emmintrin.h>
#endif

constexpr int COMBINE_MODULATE = 0;       // (d*s) >> 8
constexpr int COMBINE_ADD_MODULATED = 1;  // min(255, s + ((d*s) >> 8))
constexpr int COMBINE_AVERAGE = 2;        // (d + s) >> 1
constexpr int COMBINE_SELF_WEIGHTED = 3;  // (d*(255-w) + s*w) >> 8, w = source red/green/blue/alpha
                                          // for blue/green/red/alpha
constexpr int COMBINE_COPY = 4;           // leaves d alone; as a blend mode it means "store s"
constexpr int COMBINE_SUBTRACT = 5;       // max(0, s - d): source minus destination, into d
constexpr int COMBINE_ALPHA = 6;          // (d*(255-a) + s*a) >> 8, a = source alpha
constexpr int COMBINE_ALPHA_ADD = 7;      // min(255, ((d*(255-a) + s*a) >> 8) + ((d*a) >> 8))

// Tables with one entry per mode are indexed by CombineModeIndex: the mode itself for 0..7, and
// COMBINE_OTHER_MODES for every other value, which leaves d unchanged as COMBINE_COPY does.
constexpr int COMBINE_OTHER_MODES = 8;
constexpr int COMBINE_MODE_INDICES = 9;
constexpr int CombineModeIndex(int mode) {
  return mode >= COMBINE_MODULATE && mode <= COMBINE_ALPHA_ADD ? mode : COMBINE_OTHER_MODES;
}

// Stamps out a table of make.template operator()<Index>() for every mode index 0..8, so that a
// loop which takes its mode from the render state picks its template instance with one lookup.
template <class Make>
constexpr auto PerCombineMode(Make make) {
  return [&]<size_t... Index>(std::index_sequence<Index...>) {
    return std::array{make.template operator()<static_cast<int>(Index)>()...};
  }(std::make_index_sequence<COMBINE_MODE_INDICES>());
}

// Combines s into d in the given mode; modes 4 and outside 0..7 leave d unchanged. All four
// channels, alpha included, are treated alike; nothing is rounded. The SSE2 form where the build
// has it, else the reference form.
void CombinePixel(int mode, uint32_t& d, const uint32_t& s);

// The plain per-channel reference form of CombinePixel, with identical results.
void CombinePixelScalar(int mode, uint32_t& d, const uint32_t& s);

// Per-mode kernels, for loops that choose the mode once and not per pixel: CombineScalar, and
// CombineFast, which is CombineSse2 where the build has the SSE2 forms and CombineScalar elsewhere.

// Reference: each channel computed on its own in plain integers.
template <int Mode>
inline uint32_t CombineScalar(uint32_t d, uint32_t s) {
  if constexpr (Mode < 0 || Mode > 7 || Mode == COMBINE_COPY) {
    return d;
  } else {
    const uint32_t a = s >> 24;
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
      const uint32_t dc = (d >> (8 * c)) & 0xFF;
      const uint32_t sc = (s >> (8 * c)) & 0xFF;
      uint32_t r = 0;
      if constexpr (Mode == COMBINE_MODULATE) {
        r = (dc * sc) >> 8;
      } else if constexpr (Mode == COMBINE_ADD_MODULATED) {
        r = sc + ((dc * sc) >> 8);
      } else if constexpr (Mode == COMBINE_AVERAGE) {
        r = (dc + sc) >> 1;
      } else if constexpr (Mode == COMBINE_SELF_WEIGHTED) {
        // blue is weighted by the source's red and red by its blue; green and alpha by themselves
        static constexpr int kWeightChannel[4] = {2, 1, 0, 3};
        const uint32_t w = (s >> (8 * kWeightChannel[c])) & 0xFF;
        r = (dc * (255 - w) + sc * w) >> 8;
      } else if constexpr (Mode == COMBINE_SUBTRACT) {
        r = sc > dc ? sc - dc : 0;
      } else if constexpr (Mode == COMBINE_ALPHA) {
        r = (dc * (255 - a) + sc * a) >> 8;
      } else {  // COMBINE_ALPHA_ADD
        r = ((dc * (255 - a) + sc * a) >> 8) + ((dc * a) >> 8);
      }
      out |= (r > 255 ? 255 : r) << (8 * c);
    }
    return out;
  }
}

#if QV_SIMD_SSE2
// SSE2: d and s hold one or two pixels widened to 16-bit lanes (blue, green, red, alpha from the
// low lane up); returns the new destination lanes, still to be packed with unsigned saturation.
// Every product fits in 16 bits (at most 255 * 255), so the low half of the multiply is exact.
template <int Mode>
inline __m128i CombineLanes(__m128i d, __m128i s) {
  const __m128i k255 = _mm_set1_epi16(255);
  if constexpr (Mode == COMBINE_MODULATE) {
    return _mm_srli_epi16(_mm_mullo_epi16(d, s), 8);
  } else if constexpr (Mode == COMBINE_ADD_MODULATED) {
    return _mm_adds_epu16(s, _mm_srli_epi16(_mm_mullo_epi16(d, s), 8));
  } else if constexpr (Mode == COMBINE_AVERAGE) {
    return _mm_srli_epi16(_mm_add_epi16(d, s), 1);
  } else if constexpr (Mode == COMBINE_SELF_WEIGHTED) {
    // weights: lane 0 takes lane 2 (red), lane 2 takes lane 0 (blue), lanes 1 and 3 stay
    __m128i w = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 0, 1, 2));
    w = _mm_shufflehi_epi16(w, _MM_SHUFFLE(3, 0, 1, 2));
    const __m128i sum = _mm_adds_epu16(_mm_mullo_epi16(d, _mm_sub_epi16(k255, w)), _mm_mullo_epi16(s, w));
    return _mm_srli_epi16(sum, 8);
  } else if constexpr (Mode == COMBINE_SUBTRACT) {
    return _mm_subs_epu16(s, d);
  } else if constexpr (Mode == COMBINE_ALPHA || Mode == COMBINE_ALPHA_ADD) {
    __m128i a = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i blend =
        _mm_srli_epi16(_mm_adds_epu16(_mm_mullo_epi16(d, _mm_sub_epi16(k255, a)), _mm_mullo_epi16(s, a)), 8);
    if constexpr (Mode == COMBINE_ALPHA) return blend;
    return _mm_adds_epu16(blend, _mm_srli_epi16(_mm_mullo_epi16(d, a), 8));
  } else {
    return d;
  }
}

template <int Mode>
inline uint32_t CombineSse2(uint32_t d, uint32_t s) {
  if constexpr (Mode < 0 || Mode > 7 || Mode == COMBINE_COPY) {
    return d;
  } else {
    const __m128i zero = _mm_setzero_si128();
    const __m128i dl = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(d)), zero);
    const __m128i sl = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(s)), zero);
    const __m128i r = CombineLanes<Mode>(dl, sl);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(r, r)));
  }
}

// Four adjacent pixels at once, same results as four CombineSse2 calls.
template <int Mode>
inline __m128i CombineSse2Quad(__m128i d4, __m128i s4) {
  if constexpr (Mode < 0 || Mode > 7 || Mode == COMBINE_COPY) {
    return d4;
  } else {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = CombineLanes<Mode>(_mm_unpacklo_epi8(d4, zero), _mm_unpacklo_epi8(s4, zero));
    const __m128i hi = CombineLanes<Mode>(_mm_unpackhi_epi8(d4, zero), _mm_unpackhi_epi8(s4, zero));
    return _mm_packus_epi16(lo, hi);
  }
}
#endif

template <int Mode>
inline uint32_t CombineFast(uint32_t d, uint32_t s) {
#if QV_SIMD_SSE2
  return CombineSse2<Mode>(d, s);
#else
  return CombineScalar<Mode>(d, s);
#endif
}
