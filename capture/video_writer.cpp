// Choosing the writer for a record path, and the pixel conversions the writers share.
#include "capture/video_writer.h"

#if QV_SIMD_SSE2
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace {

// The extension of the last path component, lower case and without the dot; "" when it has none.
std::string ExtensionOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return "";
  std::string extension = name.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return extension;
}

}  // namespace

VideoFormat VideoFormatOf(const std::string& path) {
  if (path.empty() || path.back() == '/') return VideoFormat::PNG_FOLDER;
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return VideoFormat::PNG_FOLDER;
  std::string extension = ExtensionOf(path);
  if (extension.empty()) return VideoFormat::PNG_FOLDER;
  if (extension == "y4m") return VideoFormat::Y4M;
  return VideoFormat::FFMPEG;
}

std::unique_ptr<VideoWriter> OpenVideoWriter(const std::string& path, const FrameFormat& frameFormat,
                                             const RecordedMusic& music, std::string& error,
                                             double musicStart) {
  std::unique_ptr<VideoWriter> writer;
  switch (VideoFormatOf(path)) {
    case VideoFormat::Y4M:
      writer = OpenY4mWriter(path, frameFormat, error);
      break;
    case VideoFormat::PNG_FOLDER:
      writer = OpenPngFolderWriter(path, frameFormat, music, error);
      break;
    case VideoFormat::FFMPEG:
      writer = OpenFfmpegWriter(path, frameFormat, music.bytes, error, musicStart);
      break;
  }
  return WriteBehind(std::move(writer), frameFormat);
}

void ScaleNearest(const uint32_t* src, int width, int height, int scale, uint32_t* dst) {
  size_t outWidth = size_t(width) * size_t(scale);
  for (int y = 0; y < height; ++y) {
    uint32_t* first = dst + size_t(y) * size_t(scale) * outWidth;
    const uint32_t* row = src + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x) std::fill_n(first + size_t(x) * size_t(scale), scale, row[x]);
    for (int r = 1; r < scale; ++r) std::copy_n(first, outWidth, first + size_t(r) * outWidth);
  }
}

void ArgbToYuv444Scalar(const uint32_t* argb, size_t n, uint8_t* y, uint8_t* cb, uint8_t* cr) {
  for (size_t i = 0; i < n; ++i) {
    int r = int(argb[i] >> 16) & 0xFF;
    int g = int(argb[i] >> 8) & 0xFF;
    int b = int(argb[i]) & 0xFF;
    // BT.601 coefficients scaled by 256 for the studio range, rounded to nearest; the sums stay
    // inside 16..235 and 16..240 for every input, so nothing needs clamping.
    y[i] = uint8_t(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    cb[i] = uint8_t(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
    cr[i] = uint8_t(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
  }
}

#if QV_SIMD_SSE2
namespace {

// One output channel of four pixels as 32-bit lanes: lo and hi hold pixels 0-1 and 2-3 widened to
// 16-bit (b, g, r, a) lanes, k the coefficients of b, g, r and 0 for alpha.
inline __m128i YuvChannel(__m128i lo, __m128i hi, __m128i k, int offset) {
  __m128i a = _mm_madd_epi16(lo, k);  // per pixel: (b, g) products summed, (r, a) products summed
  __m128i b = _mm_madd_epi16(hi, k);
  a = _mm_add_epi32(a, _mm_srli_epi64(a, 32));  // lanes 0 and 2 now hold whole sums
  b = _mm_add_epi32(b, _mm_srli_epi64(b, 32));
  __m128i sums = _mm_unpacklo_epi64(_mm_shuffle_epi32(a, _MM_SHUFFLE(3, 3, 2, 0)),
                                    _mm_shuffle_epi32(b, _MM_SHUFFLE(3, 3, 2, 0)));
  // The arithmetic shift rounds negative chroma sums down, as the scalar form's >> does.
  sums = _mm_srai_epi32(_mm_add_epi32(sums, _mm_set1_epi32(128)), 8);
  return _mm_add_epi32(sums, _mm_set1_epi32(offset));
}

}  // namespace

void ArgbToYuv444Sse2(const uint32_t* argb, size_t n, uint8_t* y, uint8_t* cb, uint8_t* cr) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i kY = _mm_setr_epi16(25, 129, 66, 0, 25, 129, 66, 0);
  const __m128i kCb = _mm_setr_epi16(112, -74, -38, 0, 112, -74, -38, 0);
  const __m128i kCr = _mm_setr_epi16(-18, -94, 112, 0, -18, -94, 112, 0);
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(argb + i));
    __m128i lo = _mm_unpacklo_epi8(pixels, zero);
    __m128i hi = _mm_unpackhi_epi8(pixels, zero);
    __m128i luma = YuvChannel(lo, hi, kY, 16);
    __m128i blue = YuvChannel(lo, hi, kCb, 128);
    __m128i red = YuvChannel(lo, hi, kCr, 128);
    // All values are within 16..240: the saturating packs keep them as they are.
    __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(luma, blue), _mm_packs_epi32(red, red));
    uint32_t words[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(words), bytes);
    std::memcpy(y + i, &words[0], 4);
    std::memcpy(cb + i, &words[1], 4);
    std::memcpy(cr + i, &words[2], 4);
  }
  ArgbToYuv444Scalar(argb + i, n - i, y + i, cb + i, cr + i);
}
#endif

void ArgbToYuv444(const uint32_t* argb, size_t n, uint8_t* y, uint8_t* cb, uint8_t* cr) {
#if QV_SIMD_SSE2
  ArgbToYuv444Sse2(argb, n, y, cb, cr);
#else
  ArgbToYuv444Scalar(argb, n, y, cb, cr);
#endif
}
