// Saturated red above the limit moved toward the grey of its own luminance, pixel by pixel.
#include "image/red_limit.h"

#include "image/luminance.h"
#include "image/window_luminance.h"

namespace {

bool AboveLimit(uint32_t argb) { return IsSaturatedRed(argb) && double(PixelRed(argb)) > RED_LIMIT * RED_UNITS; }

// The byte whose linear light is nearest to `linear` (0-1).
int NearestByte(double linear) {
  int low = 0, high = 255;
  while (high - low > 1) {
    const int middle = (low + high) / 2;
    (LinearLight(middle) <= linear ? low : high) = middle;
  }
  return linear - LinearLight(low) <= LinearLight(high) - linear ? low : high;
}

uint32_t Encode(double r, double g, double b, uint32_t alpha) {
  return alpha | uint32_t(NearestByte(r)) << 16 | uint32_t(NearestByte(g)) << 8 | uint32_t(NearestByte(b));
}

}  // namespace

uint32_t LimitRedPixel(uint32_t argb) {
  if (!AboveLimit(argb)) return argb;
  const uint32_t alpha = argb & 0xFF000000u;
  const double r = LinearLight(int(argb >> 16) & 255), g = LinearLight(int(argb >> 8) & 255),
               b = LinearLight(int(argb) & 255);
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  // Toward the grey by s (1: the colour, 0: the grey) the luminance stays y. The red share is
  // below 0.78 (R' <= 3.5 (G' + B')) for s <= 6y / (r + 6y - 3.5 (g + b)); the denominator is
  // positive since r >= 4 (g + b).
  double s = 6.0 * y / (r + 6.0 * y - 3.5 * (g + b));
  for (;; s -= 0.05) {
    if (s <= 0.0) return Encode(y, y, y, alpha);
    const uint32_t moved = Encode(y + s * (r - y), y + s * (g - y), y + s * (b - y), alpha);
    if (!AboveLimit(moved)) return moved;
  }
}

bool LimitSaturatedRed(uint32_t* pixels, size_t n) {
  bool changed = false;
  uint32_t lastIn = 0, lastOut = 0;  // runs of one colour are common
  bool haveLast = false;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = pixels[i];
    const int r = int(p >> 16) & 255;
    // No saturated red above the limit has its red byte at or below green or blue, or below 64
    // (its linear light would be under 0.05, too little for the limit).
    if (r < 64 || r <= (int(p >> 8) & 255) || r <= (int(p) & 255)) continue;
    if (!haveLast || p != lastIn) {
      lastIn = p;
      lastOut = LimitRedPixel(p);
      haveLast = true;
    }
    if (lastOut != p) {
      pixels[i] = lastOut;
      changed = true;
    }
  }
  return changed;
}
