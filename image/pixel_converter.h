// Row converters from the 32-bit ARGB screen buffer to the eight display pixel layouts.
#pragma once

#include <cstdint>
#include <span>

#include "base/simd.h"

// Converts count ARGB words into one row of surface bytes; the destination advances by the
// layout's pixel size (4, 3 or 2 bytes) and need not be aligned.
using PixelConverter = void (*)(const uint32_t* src, uint8_t* dst, int count);

// One display layout: its bit count and channel masks, and the converter for it. reference is
// the plain form; fast is the SSE2 form where the layout and the build have one (otherwise the
// same function) and always writes the same bytes.
struct PixelLayout {
  int bitCount;
  uint32_t redMask;
  uint32_t greenMask;
  uint32_t blueMask;
  int bytesPerPixel;
  PixelConverter reference;
  PixelConverter fast;
};

// The eight layouts a display may hand out, in a fixed order.
std::span<const PixelLayout> PixelLayouts();

// The converter for an exact bit count and mask combination, or null when there is none.
PixelConverter SelectConverter(int bitCount, uint32_t redMask, uint32_t greenMask, uint32_t blueMask);

// Converts height rows of width source pixels; the destination advances by pitch bytes per row,
// and bytes past each row's end are left as they are.
void ConvertRows(PixelConverter converter, const uint32_t* src, int width, int height, uint8_t* dst,
                 int pitch);

// The plain forms.
void ConvertCopy32(const uint32_t* src, uint8_t* dst, int count);  // ARGB, alpha kept
void ConvertSwap32(const uint32_t* src, uint8_t* dst, int count);  // R low, B high, top byte 0
void ConvertBgr24(const uint32_t* src, uint8_t* dst, int count);   // bytes B, G, R
void ConvertRgb24(const uint32_t* src, uint8_t* dst, int count);   // bytes R, G, B
void ConvertRgb565(const uint32_t* src, uint8_t* dst, int count);
void ConvertBgr565(const uint32_t* src, uint8_t* dst, int count);
void ConvertRgb555(const uint32_t* src, uint8_t* dst, int count);
void ConvertBgr555(const uint32_t* src, uint8_t* dst, int count);

#if QV_SIMD_SSE2
// The SSE2 forms of the busiest layouts.
void ConvertSwap32Sse2(const uint32_t* src, uint8_t* dst, int count);
void ConvertRgb565Sse2(const uint32_t* src, uint8_t* dst, int count);
void ConvertBgr565Sse2(const uint32_t* src, uint8_t* dst, int count);
void ConvertRgb555Sse2(const uint32_t* src, uint8_t* dst, int count);
void ConvertBgr555Sse2(const uint32_t* src, uint8_t* dst, int count);
#endif
