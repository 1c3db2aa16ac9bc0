// SSE2 forms of the row blend kernels: four pixels per register, channels widened to 16-bit lanes.
#include "image/blit.h"

#if defined(__SSE2__)
#include <emmintrin.h>

// Each kernel works on four pixels per step and ends a row with one two-pixel and one one-pixel
// step through the low lanes. The weighted sums never exceed 255 * 255, so 16-bit lanes hold them
// and the shift by 8 gives exactly the scalar result.
namespace {

inline __m128i Load4(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Load2(const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline void Store2(uint32_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Load1(const uint32_t* p) { return _mm_cvtsi32_si128(int(*p)); }
inline void Store1(uint32_t* p, __m128i v) { *p = uint32_t(_mm_cvtsi128_si32(v)); }

// Runs op over n pixels: op(i, load, store) with four, then two, then one pixel.
template <typename Op>
inline void ForRow(size_t n, Op op) {
  size_t i = 0;
  for (; i + 4 <= n; i += 4) op(i, Load4, Store4);
  if (n - i >= 2) {
    op(i, Load2, Store2);
    i += 2;
  }
  if (n - i >= 1) op(i, Load1, Store1);
}

// (x * wx + y * wy) >> 8 on eight 16-bit lanes.
inline __m128i Weigh(__m128i x, __m128i wx, __m128i y, __m128i wy) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, wx), _mm_mullo_epi16(y, wy)), 8);
}

inline __m128i Mix4(__m128i d, __m128i s, __m128i ws, __m128i wd) {
  const __m128i z = _mm_setzero_si128();
  __m128i lo = Weigh(_mm_unpacklo_epi8(s, z), ws, _mm_unpacklo_epi8(d, z), wd);
  __m128i hi = Weigh(_mm_unpackhi_epi8(s, z), ws, _mm_unpackhi_epi8(d, z), wd);
  return _mm_packus_epi16(lo, hi);
}

// The source's alpha word copied into all four lanes of its pixel.
inline __m128i SpreadAlpha(__m128i px16) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

}  // namespace

void MixRowSse2(uint32_t* dst, const uint32_t* src, size_t n, int w) {
  const __m128i ws = _mm_set1_epi16(short(w)), wd = _mm_set1_epi16(short(255 - w));
  ForRow(n, [&](size_t i, auto load, auto store) {
    store(dst + i, Mix4(load(dst + i), load(src + i), ws, wd));
  });
}

void AlphaRowSse2(uint32_t* dst, const uint32_t* src, size_t n) {
  const __m128i z = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  const __m128i alphaBytes = _mm_set1_epi32(int(0xFF000000u));
  ForRow(n, [&](size_t i, auto load, auto store) {
    __m128i d = load(dst + i), s = load(src + i);
    __m128i sl = _mm_unpacklo_epi8(s, z), sh = _mm_unpackhi_epi8(s, z);
    __m128i al = SpreadAlpha(sl), ah = SpreadAlpha(sh);
    __m128i lo = Weigh(_mm_unpacklo_epi8(d, z), _mm_sub_epi16(full, al), sl, al);
    __m128i hi = Weigh(_mm_unpackhi_epi8(d, z), _mm_sub_epi16(full, ah), sh, ah);
    __m128i out = _mm_packus_epi16(lo, hi);
    store(dst + i, _mm_or_si128(_mm_andnot_si128(alphaBytes, out), _mm_and_si128(alphaBytes, d)));
  });
}

void FadeRowSse2(uint32_t* p, size_t n, int a, uint32_t colour) {
  const __m128i z = _mm_setzero_si128();
  const __m128i wp = _mm_set1_epi16(short(a));
  // colour * (255 - a) per lane, the same for every pixel
  const __m128i c = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), z),
                                    _mm_set1_epi16(short(255 - a)));
  ForRow(n, [&](size_t i, auto load, auto store) {
    __m128i v = load(p + i);
    __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, z), wp), c), 8);
    __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, z), wp), c), 8);
    store(p + i, _mm_packus_epi16(lo, hi));
  });
}

void InvertRowSse2(uint32_t* p, size_t n, int c) {
  const __m128i wn = _mm_set1_epi16(short(c)), wv = _mm_set1_epi16(short(255 - c));
  const __m128i colourBytes = _mm_set1_epi32(0x00FFFFFF);
  ForRow(n, [&](size_t i, auto load, auto store) {
    __m128i v = load(p + i);
    // 255 - v on the colour bytes is v with their bits flipped
    __m128i out = Mix4(v, _mm_xor_si128(v, colourBytes), wn, wv);
    store(p + i, _mm_or_si128(_mm_and_si128(colourBytes, out), _mm_andnot_si128(colourBytes, v)));
  });
}

#endif
