// Colour arithmetic, periodic value noise and the pixel helpers that every picture is drawn with.
#include "content/picture.h"

#include <algorithm>
#include <cmath>

#include "content/rng.h"

Colour Mix(Colour x, Colour y, double t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// Leaves alpha as it is, so scaling only brightens or darkens.
Colour Scale(Colour c, double k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

Colour Add(Colour x, Colour y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a}; }

// Wraps the cell coordinates twice so negatives land in range too: x = -1, period 8 gives (-1 + 8)
// % 8 = 7.
static double LatticeValue(int x, int y, int period, uint32_t seed) {
  const int px = ((x % period) + period) % period;
  const int py = ((y % period) + period) % period;
  return HashLattice(px, py, seed) * (1.0 / 4294967295.0);
}

// 6t^5 - 15t^4 + 10t^3 is 0 at 0 and 1 at 1, with flat first and second derivatives at both ends,
// so no creases show along lattice lines.
static double Quintic(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

double PeriodicNoise(double x, double y, int period, uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = int(fx), iy = int(fy);
  const double tx = Quintic(x - fx), ty = Quintic(y - fy);
  const double a = LatticeValue(ix, iy, period, seed), b = LatticeValue(ix + 1, iy, period, seed);
  const double c = LatticeValue(ix, iy + 1, period, seed), d = LatticeValue(ix + 1, iy + 1, period, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Each octave takes its own seed and doubles its period along with its frequency, so all layers
// still tile over the first period. With gain 0.5 and three octaves, the weights 1, 0.5, 0.25 sum
// to 1.75.
double PeriodicFbm(double x, double y, int period, int octaves, double gain, uint32_t seed) {
  double sum = 0, weight = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += weight * PeriodicNoise(x, y, period, seed + uint32_t(o) * 977u);
    total += weight;
    weight *= gain;
    x *= 2;
    y *= 2;
    period *= 2;
  }
  return sum / total;
}

// Alpha accumulates: coverage 0.6 twice over a clear pixel gives 0.6, then 0.84.
void BlendOver(Picture& picture, int x, int y, Colour top) {
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
  Colour& d = picture.At(x, y);
  const double a = std::clamp(top.a, 0.0, 1.0);
  d.r += (top.r - d.r) * a;
  d.g += (top.g - d.g) * a;
  d.b += (top.b - d.b) * a;
  d.a = a + d.a * (1 - a);
}

void AddLight(Picture& picture, int x, int y, Colour light, double amount) {
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
  Colour& d = picture.At(x, y);
  d.r += light.r * amount;
  d.g += light.g * amount;
  d.b += light.b * amount;
}

// A zero span, meaning two stops at one position, jumps straight to the later colour.
Colour Gradient(const GradientStop* stops, int count, double t) {
  if (t <= stops[0].at) return stops[0].colour;
  for (int i = 1; i < count; ++i) {
    if (t <= stops[i].at) {
      const double span = stops[i].at - stops[i - 1].at;
      return Mix(stops[i - 1].colour, stops[i].colour, span > 0 ? (t - stops[i - 1].at) / span : 1.0);
    }
  }
  return stops[count - 1].colour;
}

// 0.5 gives 127.5, which rounds to 128.
uint8_t ToByte(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }
