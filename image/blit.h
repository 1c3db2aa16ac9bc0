// Clipped blits, alpha blits, cross-fades, fades to a colour, and their row blend kernels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/simd.h"
#include "image/image.h"

// Draws the whole source with its top-left corner at (x, y) of the destination, clipped to it and
// to HEIGHT rows. Opaque row copies when the source's hasAlpha is 0, AlphaBlit otherwise. Images
// with no pixels (null, zero or negative size) draw nothing.
void Blit(Image destination, Image source, int x, int y);

// Blends the w x h source rectangle at (sx, sy) onto the destination at (dx, dy) by the source's
// alpha: colour := (destination * (255 - a) + source * a) >> 8. The destination keeps its own alpha
// byte. It does not clip: a rectangle that does not lie wholly inside both images draws nothing.
void AlphaBlit(Image destination, Image source, int dx, int dy, int sx, int sy, int w, int h);

// Mixes the source into the destination on all four bytes, amount read as a signed 16-bit number:
// below 0 nothing, 255 and up a plain copy, otherwise (source * a + destination * (255 - a)) >> 8.
// Works over the destination's width x height pixels; a source with fewer pixels draws nothing.
void CrossFade(Image destination, Image source, int amount);

// Mixes every pixel with one colour on all four bytes, a = amount's low 8 bits:
// (pixel * a + colour * (255 - a)) >> 8.
void FadeToColour(Image image, int amount, uint32_t colour);

// The per-row blend kernels. Every form of a kernel gives the same bytes for the same input; the
// rows are n contiguous pixels. Weights are 0..255.
struct BlendKernels {
  // dst := (src * w + dst * (255 - w)) >> 8 on all four bytes.
  void (*mixRow)(uint32_t* dst, const uint32_t* src, size_t n, int w) = nullptr;
  // dst colour := (dst * (255 - a) + src * a) >> 8 with a = src alpha; dst alpha unchanged.
  void (*alphaRow)(uint32_t* dst, const uint32_t* src, size_t n) = nullptr;
  // p := (p * a + colour * (255 - a)) >> 8 on all four bytes.
  void (*fadeRow)(uint32_t* p, size_t n, int a, uint32_t colour) = nullptr;
  // p colour := (v * (255 - c) + (255 - v) * c) >> 8 per colour byte v; alpha unchanged.
  void (*invertRow)(uint32_t* p, size_t n, int c) = nullptr;
  int level = -1;  // one of BLEND_KERNELS_*; -1 until chosen
};

constexpr int BLEND_KERNELS_BEST = -1;  // the fastest form this processor runs
constexpr int BLEND_KERNELS_SCALAR = 0;
constexpr int BLEND_KERNELS_SSE2 = 1;
constexpr int BLEND_KERNELS_AVX2 = 2;

// The forms in use; chosen on first use (the fastest the processor runs) unless selected before.
const BlendKernels& ActiveBlendKernels();
// Selects a form (tests force the scalar or a vector form with it); a level this processor or this
// build cannot run falls back to the best one it can. Returns the level now in use.
int SelectBlendKernels(int level);
// The module reset: no form chosen, the next use picks the best again.
void ResetBlendKernels();
// The kernels of one level, or nullptr-filled kernels when the level is not available here.
BlendKernels BlendKernelsOfLevel(int level);

// The forms themselves, for tests and benchmarks.
void MixRowScalar(uint32_t* dst, const uint32_t* src, size_t n, int w);
void AlphaRowScalar(uint32_t* dst, const uint32_t* src, size_t n);
void FadeRowScalar(uint32_t* p, size_t n, int a, uint32_t colour);
void InvertRowScalar(uint32_t* p, size_t n, int c);
#if QV_SIMD_SSE2
void MixRowSse2(uint32_t* dst, const uint32_t* src, size_t n, int w);
void AlphaRowSse2(uint32_t* dst, const uint32_t* src, size_t n);
void FadeRowSse2(uint32_t* p, size_t n, int a, uint32_t colour);
void InvertRowSse2(uint32_t* p, size_t n, int c);
#endif
