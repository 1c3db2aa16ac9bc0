// Row converters from ARGB to the eight display pixel layouts, plain and SSE2; channels are truncated.
#include "image/pixel_converter.h"

#include <cstring>

#if QV_SIMD_SSE2
#include <emmintrin.h>
#endif

namespace {

// Each 16-bit layout is three shifted and masked copies of the source word. The shifts move the
// top bits of an 8-bit channel (red 16-23, green 8-15, blue 0-7) to their place in the output.
// A negative shift moves left.
struct Pack16 {
  int redShift;
  uint32_t redMask;
  int greenShift;
  uint32_t greenMask;
  int blueShift;
  uint32_t blueMask;
};
// For example, p >> 8 moves red to bits 8-15, and 0xF800 keeps its top five bits at 11-15. p >> 5
// moves green to bits 3-10, and 0x07E0 keeps its top six bits. p >> 3 with 0x001F keeps blue's top
// five bits.
constexpr Pack16 RGB565{8, 0xF800, 5, 0x07E0, 3, 0x001F};     // (R>>3)<<11 | (G>>2)<<5 | B>>3
// Here red shifts right by 19, so its top five bits land at 0-4. Blue shifts left by 8, to bits
// 8-15, where 0xF800 keeps its top five bits.
constexpr Pack16 BGR565{19, 0x001F, 5, 0x07E0, -8, 0xF800};   // (B>>3)<<11 | (G>>2)<<5 | R>>3
constexpr Pack16 RGB555{9, 0x7C00, 6, 0x03E0, 3, 0x001F};     // (R>>3)<<10 | (G>>3)<<5 | B>>3
constexpr Pack16 BGR555{19, 0x001F, 6, 0x03E0, -7, 0x7C00};   // (B>>3)<<10 | (G>>3)<<5 | R>>3

// A non-negative shift moves right, and a negative one moves left by its magnitude.
constexpr uint32_t ShiftRight(uint32_t v, int shift) { return shift >= 0 ? v >> shift : v << -shift; }

template <Pack16 P>
void Convert16(const uint32_t* src, uint8_t* dst, int count) {
  for (int i = 0; i < count; ++i) {
    uint32_t p = src[i];
    uint16_t out = uint16_t((ShiftRight(p, P.redShift) & P.redMask) |
                            (ShiftRight(p, P.greenShift) & P.greenMask) |
                            (ShiftRight(p, P.blueShift) & P.blueMask));
    // memcpy allows an unaligned destination, and it writes the 16-bit value in the machine's byte
    // order.
    std::memcpy(dst + 2 * i, &out, 2);
  }
}

#if QV_SIMD_SSE2
template <int S>
inline __m128i ShiftRight4(__m128i v) {
  if constexpr (S >= 0) {
    // The direction is chosen at compile time from the layout's shift, matching what ShiftRight
    // decides for each call.
    return _mm_srli_epi32(v, S);
  } else {
    return _mm_slli_epi32(v, -S);
  }
}

template <Pack16 P>
void Convert16Sse2(const uint32_t* src, uint8_t* dst, int count) {
  const __m128i redMask = _mm_set1_epi32(int(P.redMask));
  const __m128i greenMask = _mm_set1_epi32(int(P.greenMask));
  const __m128i blueMask = _mm_set1_epi32(int(P.blueMask));
  int i = 0;
  // Each step converts eight pixels: two loads of four words give eight 16-bit results, and one
  // 16-byte store writes them.
  for (; i + 8 <= count; i += 8) {
    __m128i words[2];
    for (int h = 0; h < 2; ++h) {
      __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4 * h));
      __m128i v = _mm_or_si128(
          _mm_or_si128(_mm_and_si128(ShiftRight4<P.redShift>(p), redMask),
                       _mm_and_si128(ShiftRight4<P.greenShift>(p), greenMask)),
          _mm_and_si128(ShiftRight4<P.blueShift>(p), blueMask));
      // Sign-extend the low 16 bits so the saturating pack keeps them unchanged.
      words[h] = _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
    }
    // words[0] fills the first four outputs and words[1] the next four, so the pixel order of the
    // source is kept.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), _mm_packs_epi32(words[0], words[1]));
  }
  // The last 0-7 pixels go through the plain loop, which gives the same bytes.
  Convert16<P>(src + i, dst + 2 * i, count - i);
}
#endif

}  // namespace

void ConvertCopy32(const uint32_t* src, uint8_t* dst, int count) {
  // A count of zero or less writes nothing. All four bytes are copied, so alpha is kept.
  if (count > 0) std::memcpy(dst, src, size_t(count) * 4);
}

void ConvertSwap32(const uint32_t* src, uint8_t* dst, int count) {
  for (int i = 0; i < count; ++i) {
    uint32_t p = src[i];
    // Red and blue trade places and alpha becomes 0. For example, 0x80112233 becomes 0x00332211.
    uint32_t out = ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
    std::memcpy(dst + 4 * i, &out, 4);
  }
}

void ConvertBgr24(const uint32_t* src, uint8_t* dst, int count) {
  for (int i = 0; i < count; ++i) {
    uint32_t p = src[i];
    // These are the word's low three bytes in little-endian order.
    dst[3 * i + 0] = uint8_t(p);
    dst[3 * i + 1] = uint8_t(p >> 8);
    dst[3 * i + 2] = uint8_t(p >> 16);
  }
}

void ConvertRgb24(const uint32_t* src, uint8_t* dst, int count) {
  for (int i = 0; i < count; ++i) {
    uint32_t p = src[i];
    dst[3 * i + 0] = uint8_t(p >> 16);
    dst[3 * i + 1] = uint8_t(p >> 8);
    dst[3 * i + 2] = uint8_t(p);
  }
}

void ConvertRgb565(const uint32_t* src, uint8_t* dst, int count) { Convert16<RGB565>(src, dst, count); }
void ConvertBgr565(const uint32_t* src, uint8_t* dst, int count) { Convert16<BGR565>(src, dst, count); }
void ConvertRgb555(const uint32_t* src, uint8_t* dst, int count) { Convert16<RGB555>(src, dst, count); }
void ConvertBgr555(const uint32_t* src, uint8_t* dst, int count) { Convert16<BGR555>(src, dst, count); }

#if QV_SIMD_SSE2
void ConvertSwap32Sse2(const uint32_t* src, uint8_t* dst, int count) {
  const __m128i low = _mm_set1_epi32(0xFF);
  const __m128i green = _mm_set1_epi32(0xFF00);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    // After the shift by 16, alpha sits at bits 8-15, and the 0xFF mask clears it.
    __m128i red = _mm_and_si128(_mm_srli_epi32(p, 16), low);  // also drops alpha
    __m128i blue = _mm_slli_epi32(_mm_and_si128(p, low), 16);
    __m128i out = _mm_or_si128(_mm_or_si128(red, blue), _mm_and_si128(p, green));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), out);
  }
  // The remaining 0-3 pixels go through the plain form.
  ConvertSwap32(src + i, dst + 4 * i, count - i);
}
void ConvertRgb565Sse2(const uint32_t* src, uint8_t* dst, int count) { Convert16Sse2<RGB565>(src, dst, count); }
void ConvertBgr565Sse2(const uint32_t* src, uint8_t* dst, int count) { Convert16Sse2<BGR565>(src, dst, count); }
void ConvertRgb555Sse2(const uint32_t* src, uint8_t* dst, int count) { Convert16Sse2<RGB555>(src, dst, count); }
void ConvertBgr555Sse2(const uint32_t* src, uint8_t* dst, int count) { Convert16Sse2<BGR555>(src, dst, count); }
#endif

namespace {
// The converters in use: the SSE2 forms where the build has them, else the plain ones.
#if QV_SIMD_SSE2
constexpr PixelConverter FAST_SWAP32 = ConvertSwap32Sse2, FAST_RGB565 = ConvertRgb565Sse2,
                         FAST_BGR565 = ConvertBgr565Sse2, FAST_RGB555 = ConvertRgb555Sse2,
                         FAST_BGR555 = ConvertBgr555Sse2;
#else
// These names fill the fast column of LAYOUTS, and the reference column always names the plain
// forms.
constexpr PixelConverter FAST_SWAP32 = ConvertSwap32, FAST_RGB565 = ConvertRgb565,
                         FAST_BGR565 = ConvertBgr565, FAST_RGB555 = ConvertRgb555,
                         FAST_BGR555 = ConvertBgr555;
#endif

// The fields are in PixelLayout order: bit count, red, green and blue masks, bytes per pixel,
// reference and fast. The 24-bit masks describe the three bytes read as a little-endian value, so
// bytes B, G, R put red in the top byte.
constexpr PixelLayout LAYOUTS[] = {
    {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 4, ConvertCopy32, ConvertCopy32},
    {32, 0x000000FF, 0x0000FF00, 0x00FF0000, 4, ConvertSwap32, FAST_SWAP32},
    {24, 0xFF0000, 0x00FF00, 0x0000FF, 3, ConvertBgr24, ConvertBgr24},
    {24, 0x0000FF, 0x00FF00, 0xFF0000, 3, ConvertRgb24, ConvertRgb24},
    {16, 0xF800, 0x07E0, 0x001F, 2, ConvertRgb565, FAST_RGB565},
    {16, 0x001F, 0x07E0, 0xF800, 2, ConvertBgr565, FAST_BGR565},
    {16, 0x7C00, 0x03E0, 0x001F, 2, ConvertRgb555, FAST_RGB555},
    {16, 0x001F, 0x03E0, 0x7C00, 2, ConvertBgr555, FAST_BGR555},
};
}  // namespace

std::span<const PixelLayout> PixelLayouts() { return LAYOUTS; }

PixelConverter SelectConverter(int bitCount, uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
  for (const PixelLayout& layout : PixelLayouts()) {
    if (layout.bitCount == bitCount && layout.redMask == redMask && layout.greenMask == greenMask &&
        layout.blueMask == blueMask) {
      // The bit count and all three masks must match exactly, and the first entry that matches
      // gives its fast converter.
      return layout.fast;
    }
  }
  // Any combination not in LAYOUTS, such as an 8-bit count, gets null.
  return nullptr;
}

void ConvertRows(PixelConverter converter, const uint32_t* src, int width, int height, uint8_t* dst,
                 int pitch) {
  // A height of zero or less converts nothing. The source stride is width, since Image rows are
  // packed. The destination moves by pitch, which may be wider than the converted row.
  for (int y = 0; y < height; ++y) {
    converter(src, dst, width);
    src += width;
    dst += pitch;
  }
}
