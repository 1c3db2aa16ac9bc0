// Float-to-int conversion toward zero, defined for every input: the one family the program uses.
#pragma once

#include <cstdint>

// Inside the int32 range both members truncate toward zero, as the language's own conversion
// does. Outside it, and for NaN, that conversion is undefined, and each member states its answer:
//   TruncToInt32           INT32_MIN for NaN and for every value beyond either end, as the
//                          processor's truncating conversion (cvttss2si) gives it. The renderer's
//                          rule: edge positions, depth keys and line corners keep the machine's values.
//   TruncToInt32Saturated  0 for NaN, INT32_MAX or INT32_MIN beyond the ends. The rule for amounts
//                          worked out from timers and for frame numbers, where a huge value stays huge.
// Both take a double; a float converts to it exactly, so one form serves both.

// True when trunc(f) fits an int32: -2^31 - 1 < f < 2^31. False for NaN.
constexpr bool TruncFitsInt32(double f) { return f > -2147483649.0 && f < 2147483648.0; }

constexpr int32_t TruncToInt32(double f) {
  return TruncFitsInt32(f) ? static_cast<int32_t>(f) : INT32_MIN;
}

constexpr int32_t TruncToInt32Saturated(double f) {
  if (TruncFitsInt32(f)) return static_cast<int32_t>(f);
  if (f != f) return 0;
  return f > 0 ? INT32_MAX : INT32_MIN;
}
