// Relative luminance and saturated red per pixel in fixed point, and their means over every window
// of the size the photosensitivity rules look at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The area in which a flash counts: a quarter of a 10-degree field of view, 341 x 256 pixels of a
// 1024 x 768 presentation, which is the 512 x 384 screen at twice its size. In screen pixels (one
// pixel of the show's picture) that is 170 x 128.
constexpr int FLASH_WINDOW_WIDTH = 170;
constexpr int FLASH_WINDOW_HEIGHT = 128;
constexpr uint32_t FLASH_WINDOW_PIXELS = uint32_t(FLASH_WINDOW_WIDTH) * FLASH_WINDOW_HEIGHT;

// A pixel's relative luminance (0.2126 R + 0.7152 G + 0.0722 B in linear light) in units of
// 1/LUMINANCE_ONE; white is exactly LUMINANCE_ONE. Each channel's share is rounded on its own, so a
// value is within 1.5 units of the exact one.
constexpr uint32_t LUMINANCE_ONE = 65536;
// A pixel's red amount in units of 1/RED_UNITS of the WCAG scale (R - G - B) x 320 (linear light):
// the amount of a saturated red pixel, R / (R + G + B) at least 0.8, and 0 for any other pixel.
// The largest, pure red, is 320 x RED_UNITS.
constexpr uint32_t RED_UNITS = 200;

uint32_t PixelLuminance(uint32_t argb);
uint32_t PixelRed(uint32_t argb);
// R / (R + G + B) >= 0.8 in linear light, with R - G - B > 0.
bool IsSaturatedRed(uint32_t argb);

// Luminance (and, when red is not null, red amount) of n pixels.
void MeasurePixels(const uint32_t* pixels, size_t n, uint32_t* luminance, uint32_t* red);

// The means of a width x height map of per-pixel values over every FLASH_WINDOW_WIDTH x
// FLASH_WINDOW_HEIGHT window that lies inside it, at every position: `across` x `down` of them,
// row by row (the window at (x, y) is means[y * across + x]), each rounded down. A map smaller than
// a window has none.
struct WindowMeans {
  int across = 0, down = 0;
  std::vector<uint32_t> means;
  std::vector<uint32_t> columns;  // room for the column sums
};
void MeasureWindows(const uint32_t* values, int width, int height, WindowMeans& out);

// The mean of n values, rounded down; 0 for none.
uint32_t MeanOf(const uint32_t* values, size_t n);
