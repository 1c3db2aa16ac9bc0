// Blits, cross-fades and fades to a colour, their scalar kernels and the choice of kernel form.
#include "image/blit.h"

#include <algorithm>
#include <cstring>

namespace {

// The kernel set every blend in this file calls through; level -1 until SelectBlendKernels or the
// first ActiveBlendKernels call fills it.
BlendKernels blendKernels;

// A null pointer or a zero or negative side counts as empty, so callers return before touching
// memory.
bool HasPixels(const Image& image) {
  return image.pixels != nullptr && image.width > 0 && image.height > 0;
}

// The multiply is done in size_t so a large width times height cannot overflow int.
size_t PixelCount(const Image& image) { return size_t(image.width) * size_t(image.height); }

// One 8-bit channel at bit position shift, widened for the weighting.
constexpr uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

}  // namespace

// Each byte is weighted on its own; the largest sum, 255 * 255 = 65025, fits easily, and >> 8
// divides by 256 rather than 255, so byte 255 at w = 255 becomes 254.
void MixRowScalar(uint32_t* dst, const uint32_t* src, size_t n, int w) {
  const uint32_t ws = uint32_t(w), wd = uint32_t(255 - w);
  for (size_t i = 0; i < n; ++i) {
    uint32_t d = dst[i], s = src[i], out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      out |= ((Channel(s, shift) * ws + Channel(d, shift) * wd) >> 8) << shift;
    }
    dst[i] = out;
  }
}

// The destination's alpha byte is copied into out first and only the three low bytes are weighted;
// for example d = 0, s = 200, a = 128 gives 25600 >> 8 = 100.
void AlphaRowScalar(uint32_t* dst, const uint32_t* src, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    uint32_t d = dst[i], s = src[i];
    uint32_t a = s >> 24, out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      out |= ((Channel(d, shift) * (255 - a) + Channel(s, shift) * a) >> 8) << shift;
    }
    dst[i] = out;
  }
}

void FadeRowScalar(uint32_t* p, size_t n, int a, uint32_t colour) {
  const uint32_t wp = uint32_t(a), wc = uint32_t(255 - a);
  for (size_t i = 0; i < n; ++i) {
    uint32_t v = p[i], out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      out |= ((Channel(v, shift) * wp + Channel(colour, shift) * wc) >> 8) << shift;
    }
    p[i] = out;
  }
}

// c = 0 gives (ch * 255) >> 8, near ch; c = 255 gives ((255 - ch) * 255) >> 8, so ch = 0 becomes
// 254.
void InvertRowScalar(uint32_t* p, size_t n, int c) {
  const uint32_t wn = uint32_t(c), wv = uint32_t(255 - c);
  for (size_t i = 0; i < n; ++i) {
    uint32_t v = p[i], out = v & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      uint32_t ch = Channel(v, shift);
      out |= ((ch * wv + (255 - ch) * wn) >> 8) << shift;
    }
    p[i] = out;
  }
}

#if QV_SIMD_AVX2
// Defined in blend_avx2.cpp and declared here only so the AVX2 case can name them.
void MixRowAvx2(uint32_t* dst, const uint32_t* src, size_t n, int w);
void AlphaRowAvx2(uint32_t* dst, const uint32_t* src, size_t n);
void FadeRowAvx2(uint32_t* p, size_t n, int a, uint32_t colour);
void InvertRowAvx2(uint32_t* p, size_t n, int c);
#endif

// k starts with level -1 and null pointers; an unknown level, a form not built in, or AVX2 on a
// processor without it returns k unchanged.
BlendKernels BlendKernelsOfLevel(int level) {
  BlendKernels k;
  switch (level) {
    case BLEND_KERNELS_SCALAR:
      k = BlendKernels{MixRowScalar, AlphaRowScalar, FadeRowScalar, InvertRowScalar, level};
      break;
#if QV_SIMD_SSE2
    case BLEND_KERNELS_SSE2:
      k = BlendKernels{MixRowSse2, AlphaRowSse2, FadeRowSse2, InvertRowSse2, level};
      break;
#endif
#if QV_SIMD_AVX2
    case BLEND_KERNELS_AVX2:
      if (CpuHasAvx2()) {
        k = BlendKernels{MixRowAvx2, AlphaRowAvx2, FadeRowAvx2, InvertRowAvx2, level};
      }
      break;
#endif
    default:
      break;
  }
  return k;
}

int SelectBlendKernels(int level) {
  BlendKernels k = BlendKernelsOfLevel(level);
  // Unavailable or BEST: the fastest form this processor runs.
  for (int best = BLEND_KERNELS_AVX2; k.level < 0 && best >= BLEND_KERNELS_SCALAR; --best) {
    k = BlendKernelsOfLevel(best);
  }
  // Replaces the shared set, so a forced level stays in use until another select or
  // ResetBlendKernels.
  blendKernels = k;
  return blendKernels.level;
}

void ResetBlendKernels() { blendKernels = BlendKernels{}; }

const BlendKernels& ActiveBlendKernels() {
  if (blendKernels.level < 0) SelectBlendKernels(BLEND_KERNELS_BEST);
  return blendKernels;
}

void Blit(Image destination, Image source, int x, int y) {
  if (!HasPixels(destination) || !HasPixels(source)) return;
  // 64-bit so that no position near the ends of int can overflow the clipping sums.
  int64_t dx = x, dy = y, w = source.width, h = source.height, sx = 0, sy = 0;
  if (dx + w > destination.width) w = destination.width - dx;
  if (dx < 0) {
    sx = -dx;
    w += dx;
    dx = 0;
  }
  if (dy + h > destination.height) h = destination.height - dy;
  if (dy < 0) {
    h += dy;
    sy = -dy;
    dy = 0;
  }
  h = std::min<int64_t>(h, HEIGHT);  // a second cap at the frame height, whatever the destination
  // A source wholly outside the destination leaves w or h at zero or below.
  if (w <= 0 || h <= 0) return;
  // The rectangle is already clipped, so it passes every inside check of AlphaBlit.
  if (source.hasAlpha) {
    AlphaBlit(destination, source, int(dx), int(dy), int(sx), int(sy), int(w), int(h));
    return;
  }
  for (int64_t r = 0; r < h; ++r) {
    std::memmove(destination.pixels + (dy + r) * destination.width + dx,
                 source.pixels + (sy + r) * source.width + sx, size_t(w) * sizeof(uint32_t));
  }
}

void AlphaBlit(Image destination, Image source, int dx, int dy, int sx, int sy, int w, int h) {
  if (!HasPixels(destination) || !HasPixels(source) || w <= 0 || h <= 0) return;
  // Sums in 64 bits so pos + size cannot overflow for values near the ends of int.
  auto inside = [](int64_t pos, int64_t size, int64_t limit) {
    return pos >= 0 && pos + size <= limit;
  };
  if (!inside(dx, w, destination.width) || !inside(dy, h, destination.height) ||
      !inside(sx, w, source.width) || !inside(sy, h, source.height)) {
    return;
  }
  auto alphaRow = ActiveBlendKernels().alphaRow;
  for (int r = 0; r < h; ++r) {
    alphaRow(destination.pixels + size_t(dy + r) * size_t(destination.width) + size_t(dx),
             source.pixels + size_t(sy + r) * size_t(source.width) + size_t(sx), size_t(w));
  }
}

void CrossFade(Image destination, Image source, int amount) {
  // 65535 reads as -1 and draws nothing; 0x100FF reads as 255 and copies.
  const int a = int16_t(amount);  // the low 16 bits, signed
  if (a < 0 || !HasPixels(destination) || !HasPixels(source)) return;
  const size_t n = PixelCount(destination);
  // Both images are treated as flat pixel arrays, so with different widths pixels pair by index,
  // not by position.
  if (PixelCount(source) < n) return;
  // Copying at 255 gives exact bytes, where the kernel's >> 8 would turn 255 into 254.
  if (a >= 255) {
    std::memmove(destination.pixels, source.pixels, n * sizeof(uint32_t));
    return;
  }
  ActiveBlendKernels().mixRow(destination.pixels, source.pixels, n, a);
}

void FadeToColour(Image image, int amount, uint32_t colour) {
  if (!HasPixels(image)) return;
  // Only the low byte counts: amount 256 gives a = 0, which yields the colour alone (each byte
  // scaled by 255 >> 8).
  ActiveBlendKernels().fadeRow(image.pixels, PixelCount(image), amount & 0xFF, colour);
}
