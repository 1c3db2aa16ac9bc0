// AVX2 forms of the row blend kernels: eight pixels per register, compiled for AVX2 and used only where the processor has it.
#include "image/blit.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

bool Avx2Available() { return __builtin_cpu_supports("avx2"); }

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
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(x, wx), _mm256_mullo_epi16(y, wy)), 8);
}

QV_AVX2 inline __m256i Mix8(__m256i d, __m256i s, __m256i ws, __m256i wd) {
  const __m256i z = _mm256_setzero_si256();
  // unpack and pack work within each 128-bit half, so the pixel order comes back unchanged
  __m256i lo = Weigh(_mm256_unpacklo_epi8(s, z), ws, _mm256_unpacklo_epi8(d, z), wd);
  __m256i hi = Weigh(_mm256_unpackhi_epi8(s, z), ws, _mm256_unpackhi_epi8(d, z), wd);
  return _mm256_packus_epi16(lo, hi);
}

QV_AVX2 inline __m256i SpreadAlpha(__m256i px16) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3)),
                                _MM_SHUFFLE(3, 3, 3, 3));
}

}  // namespace

QV_AVX2 void MixRowAvx2(uint32_t* dst, const uint32_t* src, size_t n, int w) {
  const __m256i ws = _mm256_set1_epi16(short(w)), wd = _mm256_set1_epi16(short(255 - w));
  size_t i = 0;
  for (; i + 8 <= n; i += 8) Store8(dst + i, Mix8(Load8(dst + i), Load8(src + i), ws, wd));
  MixRowSse2(dst + i, src + i, n - i, w);
}

QV_AVX2 void AlphaRowAvx2(uint32_t* dst, const uint32_t* src, size_t n) {
  const __m256i z = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
  const __m256i alphaBytes = _mm256_set1_epi32(int(0xFF000000u));
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i d = Load8(dst + i), s = Load8(src + i);
    __m256i sl = _mm256_unpacklo_epi8(s, z), sh = _mm256_unpackhi_epi8(s, z);
    __m256i al = SpreadAlpha(sl), ah = SpreadAlpha(sh);
    __m256i lo = Weigh(_mm256_unpacklo_epi8(d, z), _mm256_sub_epi16(full, al), sl, al);
    __m256i hi = Weigh(_mm256_unpackhi_epi8(d, z), _mm256_sub_epi16(full, ah), sh, ah);
    __m256i out = _mm256_packus_epi16(lo, hi);
    Store8(dst + i, _mm256_blendv_epi8(out, d, alphaBytes));
  }
  AlphaRowSse2(dst + i, src + i, n - i);
}

QV_AVX2 void FadeRowAvx2(uint32_t* p, size_t n, int a, uint32_t colour) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i wp = _mm256_set1_epi16(short(a));
  const __m256i c = _mm256_mullo_epi16(_mm256_unpacklo_epi8(_mm256_set1_epi32(int(colour)), z),
                                       _mm256_set1_epi16(short(255 - a)));
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i v = Load8(p + i);
    __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(v, z), wp), c), 8);
    __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(v, z), wp), c), 8);
    Store8(p + i, _mm256_packus_epi16(lo, hi));
  }
  FadeRowSse2(p + i, n - i, a, colour);
}

QV_AVX2 void InvertRowAvx2(uint32_t* p, size_t n, int c) {
  const __m256i wn = _mm256_set1_epi16(short(c)), wv = _mm256_set1_epi16(short(255 - c));
  const __m256i colourBytes = _mm256_set1_epi32(0x00FFFFFF);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i v = Load8(p + i);
    __m256i out = Mix8(v, _mm256_xor_si256(v, colourBytes), wn, wv);
    Store8(p + i, _mm256_blendv_epi8(v, out, colourBytes));
  }
  InvertRowSse2(p + i, n - i, c);
}

#endif
