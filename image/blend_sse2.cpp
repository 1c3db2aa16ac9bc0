// SSE2 forms of the row blend kernels: four pixels per register, even and odd bytes in 16-bit
// lanes.
#include "image/blit.h"

#if QV_SIMD_SSE2
#include <emmintrin.h>

// Each kernel works on four pixels per step and ends a row with one two-pixel and one one-pixel
// step through the low lanes. A pixel's bytes are split without shuffles into its even bytes
// (blue, red) and odd bytes (green, alpha), each in the low half of a 16-bit lane. The weighted
// sums never exceed 65280, so the lanes hold them and the high byte of each sum is the scalar
// result.
namespace {

inline __m128i Load4(const uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store4(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Load2(const uint32_t* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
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

inline __m128i LowBytes() { return _mm_set1_epi16(0x00FF); }
inline __m128i Even(__m128i x) { return _mm_and_si128(x, LowBytes()); }  // blue, red
inline __m128i Odd(__m128i x) { return _mm_srli_epi16(x, 8); }           // green, alpha
// The high bytes of the even and odd sums, back in their places: the sums shifted right by 8.
inline __m128i Join(__m128i evenSum, __m128i oddSum) {
  return _mm_or_si128(_mm_srli_epi16(evenSum, 8), _mm_andnot_si128(LowBytes(), oddSum));
}
// x * wx + y * wy on eight 16-bit lanes.
inline __m128i Weigh(__m128i x, __m128i wx, __m128i y, __m128i wy) {
  return _mm_add_epi16(_mm_mullo_epi16(x, wx), _mm_mullo_epi16(y, wy));
}

}  // namespace

void MixRowSse2(uint32_t* dst, const uint32_t* src, size_t n, int w) {
  const __m128i ws = _mm_set1_epi16(short(w)), wd = _mm_set1_epi16(short(255 - w));
  ForRow(n, [&](size_t i, auto load, auto store) {
    __m128i d = load(dst + i), s = load(src + i);
    store(dst + i, Join(Weigh(Even(s), ws, Even(d), wd), Weigh(Odd(s), ws, Odd(d), wd)));
  });
}

void AlphaRowSse2(uint32_t* dst, const uint32_t* src, size_t n) {
  // The alpha lane takes the destination with weight 256 and the source with 0: it keeps its byte.
  const __m128i full = _mm_set1_epi16(255), fullOdd = _mm_set1_epi32(256 << 16 | 255);
  const __m128i greenLanes = _mm_set1_epi32(0x0000FFFF);
  ForRow(n, [&](size_t i, auto load, auto store) {
    __m128i d = load(dst + i), s = load(src + i);
    __m128i a = _mm_srli_epi32(s, 24);
    a = _mm_or_si128(a, _mm_slli_epi32(a, 16));  // the source alpha in both lanes of its pixel
    __m128i aOdd = _mm_and_si128(a, greenLanes);
    store(dst + i, Join(Weigh(Even(s), a, Even(d), _mm_sub_epi16(full, a)),
                        Weigh(Odd(s), aOdd, Odd(d), _mm_sub_epi16(fullOdd, aOdd))));
  });
}

void FadeRowSse2(uint32_t* p, size_t n, int a, uint32_t colour) {
  const __m128i wp = _mm_set1_epi16(short(a)), wc = _mm_set1_epi16(short(255 - a));
  // colour * (255 - a) per lane, the same for every pixel
  const __m128i c = _mm_set1_epi32(int(colour));
  const __m128i ce = _mm_mullo_epi16(Even(c), wc), co = _mm_mullo_epi16(Odd(c), wc);
  ForRow(n, [&](size_t i, auto load, auto store) {
    __m128i v = load(p + i);
    store(p + i, Join(_mm_add_epi16(_mm_mullo_epi16(Even(v), wp), ce),
                      _mm_add_epi16(_mm_mullo_epi16(Odd(v), wp), co)));
  });
}

// v * (255 - c) + (255 - v) * c = v * (255 - 2c) + 255c. For c above 127 the factor is negative,
// but the true sum lies in 0..65025, so the 16-bit lanes wrap back onto it exactly. The alpha lane
// uses factor 256 and no constant, which keeps its byte.
void InvertRowSse2(uint32_t* p, size_t n, int c) {
  const short f = short(255 - 2 * c), k = short(255 * c);
  const __m128i factor = _mm_set1_epi16(f), constant = _mm_set1_epi16(k);
  const __m128i factorOdd = _mm_set_epi16(256, f, 256, f, 256, f, 256, f);
  const __m128i constantOdd = _mm_set_epi16(0, k, 0, k, 0, k, 0, k);
  ForRow(n, [&](size_t i, auto load, auto store) {
    __m128i v = load(p + i);
    store(p + i, Join(_mm_add_epi16(_mm_mullo_epi16(Even(v), factor), constant),
                      _mm_add_epi16(_mm_mullo_epi16(Odd(v), factorOdd), constantOdd)));
  });
}

#endif
