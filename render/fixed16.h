// The rasterizers' 16.16 fixed-point numbers and the conversions that feed them.
#pragma once

#include <cstdint>

#include "base/truncate.h"

// A signed 16.16 number: the value times 65536 in a 32-bit integer.
using Fixed16 = int32_t;

// Stands in for every value at or beyond +-32768, and for NaN (which fails both comparisons).
constexpr Fixed16 FIXED16_OUT_OF_RANGE = 0x7FFF0000;

// trunc(f * 65536) inside the open range (-32768, 32768), else FIXED16_OUT_OF_RANGE.
constexpr Fixed16 ToFixed16(float f) {
  if (f > -32768.0f && f < 32768.0f) return static_cast<Fixed16>(f * 65536.0f);
  return FIXED16_OUT_OF_RANGE;
}

// The smallest whole number >= f, i.e. (f + 0xFFFF) >> 16 with an arithmetic shift; formed in
// 64 bits so the sum cannot overflow near the top of the range.
constexpr int32_t CeilFixed16(Fixed16 f) {
  return static_cast<int32_t>((static_cast<int64_t>(f) + 0xFFFF) >> 16);
}

// A whole 16.16 value held in a float (edge starts and steps carry 24 significant bits) comes back
// as an integer through TruncToInt32: values beyond int32, and NaN, give INT32_MIN.

// One per-row step of a running edge value: trunc(value + step), the sum formed exactly.
constexpr Fixed16 StepFixed16(Fixed16 value, float step) {
  return TruncToInt32(static_cast<double>(value) + static_cast<double>(step));
}

// A float-held step as a whole number, when it is one that StepWhole adds exactly: a whole value
// within +-2^32. False for fractions, NaN and larger values, which only StepFixed16 takes.
inline bool WholeStep(float step, int64_t& whole) {
  if (!(step >= -4294967296.0f && step <= 4294967296.0f)) return false;
  whole = static_cast<int64_t>(step);
  return static_cast<float>(whole) == step;
}

// StepFixed16 for a whole step (see WholeStep): the exact sum of two whole numbers needs no
// truncation, so the step is an integer add; a sum beyond int32 gives INT32_MIN as TruncToInt32 does.
constexpr Fixed16 StepWhole(Fixed16 value, int64_t step) {
  const int64_t sum = static_cast<int64_t>(value) + step;
  return sum >= INT32_MIN && sum <= INT32_MAX ? static_cast<Fixed16>(sum) : INT32_MIN;
}

// Per-pixel interpolation wraps modulo 2^32 like the machine's adds instead of overflowing.
constexpr Fixed16 AddWrap(Fixed16 a, Fixed16 b) {
  return static_cast<Fixed16>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The width and height of every texture and lightmap the rasterizers draw from: TexelIndex (and
// its vector forms) address texels with this row pitch and wrap at its square, with no bounds test.
constexpr int TEXTURE_SIDE = 256;

// Index of the texel at 16.16 position (u, v) in a 256 x 256 texture: column u >> 16 plus 256
// times row v >> 16 (arithmetic shifts), wrapped at 65536, so u = 256 is column 0 of the next row.
constexpr uint32_t TexelIndex(Fixed16 u, Fixed16 v) {
  return (static_cast<uint32_t>(v >> 16) * 256u + static_cast<uint32_t>(u >> 16)) & 0xFFFFu;
}
