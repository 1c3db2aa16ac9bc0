// Floats to and from decimal text through std::from_chars and std::to_chars where the standard
// library has them for floating point, and the same results from the C library where it has not
// (the WebAssembly toolchain's libc++).
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

// A decimal number in from_chars's general form (optional '-', digits with an optional point, an
// optional exponent; also "inf" and "nan"), read to the nearest float.
inline std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, value, std::chars_format::general);
#else
  // strtof reads the same numbers with the same rounding, and more besides (leading spaces, '+',
  // hexadecimal): it sees only the longest prefix of the characters the general form uses.
  const char* stop = first;
  while (stop < last && *stop != '\0' && std::strchr("0123456789.eE+-infatyINFATY", *stop) != nullptr) ++stop;
  const std::string text(first, stop);
  if (text.empty() || text[0] == '+' || text.compare(0, 2, "-+") == 0) return {first, std::errc::invalid_argument};
  errno = 0;
  char* end = nullptr;
  const float parsed = std::strtof(text.c_str(), &end);
  const char* ptr = first + (end - text.c_str());
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  // Out of range: too large for a float, or so small that nothing but zero is left; a subnormal
  // result is a value like any other.
  if (errno == ERANGE && (std::isinf(parsed) || parsed == 0.0f)) return {ptr, std::errc::result_out_of_range};
  value = parsed;
  return {ptr, std::errc()};
#endif
}

// The shortest fixed-point decimal that reads back as value.
inline std::to_chars_result FloatToCharsFixed(char* first, char* last, float value) {
#if defined(__cpp_lib_to_chars)
  return std::to_chars(first, last, value, std::chars_format::fixed);
#else
  // The fewest decimals that read back as the same float: each try is correctly rounded, so the
  // first that reads back is the nearest decimal of that length.
  char text[128];
  int length = 0;
  for (int decimals = 0; decimals <= 60; ++decimals) {
    length = std::snprintf(text, sizeof text, "%.*f", decimals, double(value));
    if (length > 0 && size_t(length) < sizeof text && std::strtof(text, nullptr) == value) break;
  }
  if (length <= 0 || length > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, text, size_t(length));
  return {first + length, std::errc()};
#endif
}
