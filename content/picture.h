// Pictures of the content pack: ARGB pixel blocks, colours, periodic noise and the drawing helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A colour with float channels, nominally 0..1 (alpha included).
struct Colour {
  double r = 0, g = 0, b = 0, a = 1;
};

Colour Mix(Colour x, Colour y, double t);
Colour Scale(Colour c, double k);
Colour Add(Colour x, Colour y);

// A picture of width x height colours, row-major, top row first; hasAlpha says whether it is
// written as RGBA (an overlay) or RGB (opaque).
struct Picture {
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  std::vector<Colour> pixels;

  Picture(int w, int h, bool alpha) : width(w), height(h), hasAlpha(alpha), pixels(size_t(w) * h) {}
  Colour& At(int x, int y) { return pixels[size_t(y) * width + x]; }
  const Colour& At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Value noise on a lattice that repeats every `period` cells in x and y, smooth (quintic) between
// lattice points, in 0..1.
double PeriodicNoise(double x, double y, int period, uint32_t seed);
// Sum of `octaves` noise layers, each twice the frequency and `gain` times the weight of the last;
// normalised to 0..1. The picture tiles when x and y run over 0..period.
double PeriodicFbm(double x, double y, int period, int octaves, double gain, uint32_t seed);

// Lays `top` over the pixel at (x, y) with the coverage `top.a` (source-over, alpha accumulates).
void BlendOver(Picture& picture, int x, int y, Colour top);
// Adds colour * amount to the pixel (clamped when written out).
void AddLight(Picture& picture, int x, int y, Colour light, double amount);

// Gradient through colour stops at positions 0..1 (positions ascending).
struct GradientStop {
  double at;
  Colour colour;
};
Colour Gradient(const GradientStop* stops, int count, double t);

// The 8-bit channel of a colour value: clamped to 0..1, scaled and rounded.
uint8_t ToByte(double v);
