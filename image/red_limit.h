// A limit on saturated red for gentle mode: a strongly saturated red pixel is turned into a less
// saturated colour of the same luminance, so that no area can make a red flash.
#pragma once

#include <cstddef>
#include <cstdint>

// The strongest red amount (WCAG's (R - G - B) x 320, linear light) a saturated red pixel keeps.
// A red flash needs changes of more than 20 in an area's mean amount; with no pixel above
// RED_LIMIT, every area's mean lies between 0 and RED_LIMIT, so none can change by more.
constexpr double RED_LIMIT = 16.0;

// The most a limited pixel's relative luminance moves: only what rounding to bytes costs.
constexpr double RED_LIMIT_LUMINANCE_ERROR = 0.005;

// The pixel itself when it is not a saturated red above RED_LIMIT; otherwise the colour moved
// toward the grey of its own luminance (in linear light) until its red is no longer saturated
// (R / (R + G + B) below 0.8) or, failing that, until it is the grey itself. The alpha byte is kept.
uint32_t LimitRedPixel(uint32_t argb);

// LimitRedPixel on n pixels in place. Returns true when any pixel changed.
bool LimitSaturatedRed(uint32_t* pixels, size_t n);
