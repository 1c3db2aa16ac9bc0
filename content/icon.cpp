// The program's icon: a lit ball in a ring on a dark rounded square, drawn at any size.
#include "content/icon.h"

#include <algorithm>
#include <cmath>

namespace {

// Coverage of a pixel by a shape whose signed distance (in pixels, negative inside) is d.
double Coverage(double d) { return std::clamp(0.5 - d, 0.0, 1.0); }

}  // namespace

Picture DrawIcon(int size) {
  Picture icon(size, size, true);
  const double s = double(size);
  const double corner = s * 0.18;
  const double half = s * 0.5;
  const GradientStop sky[] = {{0.0, {0.05, 0.04, 0.14, 1}}, {0.6, {0.16, 0.06, 0.30, 1}}, {1.0, {0.55, 0.16, 0.36, 1}}};
  const Colour ringColour{1.0, 0.86, 0.45, 1};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      // The rounded square.
      const double qx = std::max(std::fabs(px - half) - (half - corner), 0.0);
      const double qy = std::max(std::fabs(py - half) - (half - corner), 0.0);
      const double square = std::hypot(qx, qy) - corner;
      Colour c = Gradient(sky, 3, py / s);
      c.a = Coverage(square);
      icon.At(x, y) = c;
      if (c.a == 0.0) continue;
      // The ring around the ball.
      const double r = std::hypot(px - half, py - half * 1.02);
      const double ring = std::fabs(r - s * 0.36) - s * 0.022;
      BlendOver(icon, x, y, Colour{ringColour.r, ringColour.g, ringColour.b, Coverage(ring) * c.a});
      // The ball, lit from the upper left, with a highlight.
      const double ball = r - s * 0.27;
      if (ball < 1.0) {
        const double nx = (px - half) / (s * 0.27), ny = (py - half * 1.02) / (s * 0.27);
        const double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
        const double light = std::max(0.0, -0.5 * nx - 0.6 * ny + 0.62 * nz);
        const double shine = std::pow(std::max(0.0, -0.35 * nx - 0.45 * ny + 0.82 * nz), 24.0);
        Colour ballColour = Add(Scale(Colour{0.2, 0.75, 1.0, 1}, 0.15 + 0.85 * light), Scale(Colour{1, 1, 1, 1}, shine));
        ballColour.a = Coverage(ball) * c.a;
        BlendOver(icon, x, y, ballColour);
      }
    }
  }
  return icon;
}
