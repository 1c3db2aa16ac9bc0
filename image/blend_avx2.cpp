// AVX2 forms of the row blend kernels, eight pixels per register, used where the processor has
// AVX2.
#include "image/blit.h"

#if QV_SIMD_AVX2
#include <immintrin.h>

#define QV_AVX2 __attribute__((target("avx2")))

namespace {

// Eight pixels per step; the last n % 8 pixels go through the SSE2 form of the same kernel.
QV_AVX2 inline __m256i Load8(const uint32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
QV_AVX2 inline void Store8(uint32_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

QV_AVX2 inline __m256i Weigh(__m256i x, __m256i wx, __m256i y, __m256i wy) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(x, wx), _mm256_mullo_epi16(y, wy)),
                           8);
}

}  // namespace

// With both pixels' bytes biased to signed (x - 128), one multiply-add of unsigned weights and
// signed bytes gives w*s + (255-w)*d - 128*255, which lies in -32640..32385 and never saturates;
// adding 128*255 back wraps the 16-bit lane onto the exact unsigned sum.
QV_AVX2 void MixRowAvx2(uint32_t* dst, const uint32_t* src, size_t n, int w) {
  const __m256i bias = _mm256_set1_epi8(char(0x80));
  const __m256i weights = _mm256_set1_epi16(short(w | (255 - w) << 8));  // bytes w, 255 - w
  const __m256i unbias = _mm256_set1_epi16(128 * 255);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i s = _mm256_xor_si256(Load8(src + i), bias), d = _mm256_xor_si256(Load8(dst + i), bias);
    // unpack and pack work within each 128-bit half, so the pixel order comes back unchanged
    __m256i lo = _mm256_maddubs_epi16(weights, _mm256_unpacklo_epi8(s, d));
    __m256i hi = _mm256_maddubs_epi16(weights, _mm256_unpackhi_epi8(s, d));
    lo = _mm256_srli_epi16(_mm256_add_epi16(lo, unbias), 8);
    hi = _mm256_srli_epi16(_mm256_add_epi16(hi, unbias), 8);
    Store8(dst + i, _mm256_packus_epi16(lo, hi));
  }
  MixRowSse2(dst + i, src + i, n - i, w);
}

QV_AVX2 void AlphaRowAvx2(uint32_t* dst, const uint32_t* src, size_t n) {
  const __m256i z = _mm256_setzero_si256();
  // The source alpha of each pixel into its three colour lanes, 0 into its alpha lane.
  const __m256i alphaLo = _mm256_setr_epi8(3, -128, 3, -128, 3, -128, -128, -128, 7, -128, 7, -128,
                                           7, -128, -128, -128, 3, -128, 3, -128, 3, -128, -128,
                                           -128, 7, -128, 7, -128, 7, -128, -128, -128);
  const __m256i alphaHi = _mm256_add_epi8(alphaLo, _mm256_set1_epi8(8));  // the two pixels above
  // The alpha lane takes the destination with weight 256 and the source with 0: it keeps its byte.
  const __m256i full = _mm256_setr_epi16(255, 255, 255, 256, 255, 255, 255, 256, 255, 255, 255, 256,
                                         255, 255, 255, 256);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i d = Load8(dst + i), s = Load8(src + i);
    __m256i al = _mm256_shuffle_epi8(s, alphaLo), ah = _mm256_shuffle_epi8(s, alphaHi);
    __m256i lo = Weigh(_mm256_unpacklo_epi8(d, z), _mm256_sub_epi16(full, al),
                       _mm256_unpacklo_epi8(s, z), al);
    __m256i hi = Weigh(_mm256_unpackhi_epi8(d, z), _mm256_sub_epi16(full, ah),
                       _mm256_unpackhi_epi8(s, z), ah);
    Store8(dst + i, _mm256_packus_epi16(lo, hi));
  }
  AlphaRowSse2(dst + i, src + i, n - i);
}

QV_AVX2 void FadeRowAvx2(uint32_t* p, size_t n, int a, uint32_t colour) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i wp = _mm256_set1_epi16(short(a));
  // colour * (255 - a) per lane, the same for every pixel
  const __m256i c = _mm256_mullo_epi16(_mm256_unpacklo_epi8(_mm256_set1_epi32(int(colour)), z),
                                       _mm256_set1_epi16(short(255 - a)));
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i v = Load8(p + i);
    __m256i lo = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(v, z), wp), c), 8);
    __m256i hi = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(v, z), wp), c), 8);
    Store8(p + i, _mm256_packus_epi16(lo, hi));
  }
  FadeRowSse2(p + i, n - i, a, colour);
}

// The same single multiply as the SSE2 form: v * (255 - 2c) + 255c wraps onto the exact sum, and
// the alpha lane's factor 256 keeps its byte.
QV_AVX2 void InvertRowAvx2(uint32_t* p, size_t n, int c) {
  const __m256i z = _mm256_setzero_si256();
  const short f = short(255 - 2 * c), k = short(255 * c);
  const __m256i factor = _mm256_setr_epi16(f, f, f, 256, f, f, f, 256, f, f, f, 256, f, f, f, 256);
  const __m256i constant = _mm256_setr_epi16(k, k, k, 0, k, k, k, 0, k, k, k, 0, k, k, k, 0);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i v = Load8(p + i);
    __m256i lo = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(v, z), factor), constant), 8);
    __m256i hi = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(v, z), factor), constant), 8);
    Store8(p + i, _mm256_packus_epi16(lo, hi));
  }
  InvertRowSse2(p + i, n - i, c);
}

#endif
