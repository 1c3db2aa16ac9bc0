// Parametric shapes sampled into LWO2 models, with seam columns, pole rows and outward winding.
#include "content/shapes.h"

#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2 * PI;

int GridIndex(const SurfaceGrid& g, int column, int row) { return row * (g.columns + 1) + column; }

std::vector<Vec3> SamplePoints(const SurfaceGrid& g, const SurfaceFunction& surface) {
  std::vector<Vec3> points;
  points.reserve(size_t(g.columns + 1) * (g.rows + 1));
  for (int r = 0; r <= g.rows; ++r) {
    for (int c = 0; c <= g.columns; ++c) {
      // The seam column and pole rows take exactly the positions of their twins, so the loader's
      // normals (summed over equal positions) stay smooth across them.
      const double u = c == g.columns ? 0.0 : double(c) / g.columns;
      // Without poles the surface closes in v as well: the last row repeats the first.
      const double v = (!g.poles && r == g.rows) ? 0.0 : double(r) / g.rows;
      if (g.poles && (r == 0 || r == g.rows)) {
        points.push_back(surface(0.0, v));
        continue;
      }
      points.push_back(surface(u, v));
    }
  }
  return points;
}

// The frame of a closed space curve: tangent, and a normal taken from the direction away from the
// curve's axis (z), which keeps the tube periodic where a transported frame would twist at the seam.
struct TubeFrame {
  Vec3 centre, normal, binormal;
};

TubeFrame FrameOf(Vec3 (*curve)(double), double s) {
  const double h = 1e-4;
  const Vec3 c = curve(s);
  const Vec3 t = Normalise(curve(s + h) - curve(s - h));
  const Vec3 radial{c.x, c.y, 0.0};
  const Vec3 n = Normalise(radial - t * Dot(radial, t));
  return {c, n, Cross(t, n)};
}

Vec3 TubeAround(Vec3 (*curve)(double), double u, double v, double radius) {
  const TubeFrame f = FrameOf(curve, u * TWO_PI);
  const double a = v * TWO_PI;
  return f.centre + f.normal * (radius * std::cos(a)) + f.binormal * (radius * std::sin(a));
}

Vec3 TrefoilCurve(double s) {
  return Vec3{std::sin(s) + 2 * std::sin(2 * s), std::cos(s) - 2 * std::cos(2 * s), -std::sin(3 * s)} * 1.9;
}

Vec3 TorusKnotCurve(double s) {
  // p = 2 turns around the axis, q = 5 through the hole.
  const double r = 5.0 + 1.8 * std::cos(5 * s);
  return {r * std::cos(2 * s), r * std::sin(2 * s), 1.8 * std::sin(5 * s)};
}

Vec3 RingCurve(double s) { return {7.0 * std::cos(s), 7.0 * std::sin(s), 0.0}; }

// Direction on the unit sphere for lat-long (u, v): v = 0 is the south pole.
Vec3 SphereDirection(double u, double v) {
  const double lat = (v - 0.5) * PI, lon = u * TWO_PI;
  return {std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
}

}  // namespace

LwoModel SampleSurface(const SurfaceGrid& g, const SurfaceFunction& surface) {
  LwoModel m;
  m.points = SamplePoints(g, surface);
  for (int r = 0; r <= g.rows; ++r) {
    for (int c = 0; c <= g.columns; ++c) {
      m.uv.push_back({double(c) / g.columns * g.uRepeat, double(r) / g.rows * g.vRepeat});
    }
  }
  for (int r = 0; r < g.rows; ++r) {
    for (int c = 0; c < g.columns; ++c) {
      const int a = GridIndex(g, c, r), b = GridIndex(g, c + 1, r);
      const int d = GridIndex(g, c, r + 1), e = GridIndex(g, c + 1, r + 1);
      // Skip the triangle that would have two corners on a collapsed pole row.
      if (!(g.poles && r == 0)) m.triangles.push_back({a, b, e});
      if (!(g.poles && r == g.rows - 1)) m.triangles.push_back({a, e, d});
    }
  }
  if (SignedVolume(m) < 0) {
    for (auto& t : m.triangles) std::swap(t[1], t[2]);
  }
  return m;
}

LwoModel SampleMorphTarget(const LwoModel& base, const SurfaceGrid& g, const SurfaceFunction& surface) {
  LwoModel m = base;
  m.points = SamplePoints(g, surface);
  return m;
}

double SignedVolume(const LwoModel& model) {
  double sum = 0;
  for (const auto& t : model.triangles) {
    sum += Dot(model.points[t[0]], Cross(model.points[t[1]], model.points[t[2]]));
  }
  return sum / 6.0;
}

Vec3 RibbedBall(double u, double v) {
  const Vec3 d = SphereDirection(u, v);
  const double lat = (v - 0.5) * PI;
  const double rib = std::pow(std::fabs(std::cos(4 * u * TWO_PI)), 6.0) * std::cos(lat);
  const double band = std::exp(-lat * lat * 30.0);
  return d * (5.0 * (1.0 + 0.09 * rib + 0.06 * band));
}

Vec3 Torus(double u, double v) {
  const double a = u * TWO_PI, b = v * TWO_PI;
  const double r = 5.0 + 2.0 * std::cos(b);
  return {r * std::cos(a), r * std::sin(a), 2.0 * std::sin(b)};
}

// The tube runs around its curve the other way than the torus's tube around its ring, so v is
// mirrored: the morph then keeps every face turned outward.
Vec3 TrefoilTube(double u, double v) { return TubeAround(TrefoilCurve, u, 1.0 - v, 1.3); }

namespace {
// Radius of a five-pointed star outline at angle a (1 at the points, about 0.55 between).
double StarRadius(double a, double sharpness) {
  return 0.55 + 0.45 * std::pow(0.5 + 0.5 * std::cos(5 * a), sharpness);
}

Vec3 Spindle(double u, double v, double turns, double fullness) {
  const double y = (v - 0.5) * 14.0;
  const double profile = std::pow(std::sin(v * PI), fullness) * 4.0;
  const double twist = (v - 0.5) * turns * TWO_PI;
  const double a = u * TWO_PI;
  const double r = profile * StarRadius(a, 2.0);
  return {r * std::cos(a + twist), y, r * std::sin(a + twist)};
}
}  // namespace

Vec3 TwirlSpindle(double u, double v) { return Spindle(u, v, 0.5, 0.8); }

Vec3 TwirlSpindleWound(double u, double v) {
  Vec3 p = Spindle(u, v, 1.5, 0.45);
  return {p.x * 1.2, p.y * 0.8, p.z * 1.2};
}

Vec3 KnotTube(double u, double v) { return TubeAround(TorusKnotCurve, u, v, 0.9); }

Vec3 CoilRing(double u, double v) {
  // A small tube (radius 0.45) wound twelve times around a ring of radius 7 at distance 1.6.
  const double s = u * TWO_PI;
  const TubeFrame ring = FrameOf(RingCurve, s);
  const double w = 12 * s;
  const Vec3 centre = ring.centre + ring.normal * (1.6 * std::cos(w)) + ring.binormal * (1.6 * std::sin(w));
  const Vec3 outward = Normalise(ring.normal * std::cos(w) + ring.binormal * std::sin(w));
  const Vec3 tangent = Normalise(Cross(ring.normal, ring.binormal) * 7.0 +
                                 (ring.binormal * std::cos(w) - ring.normal * std::sin(w)) * (1.6 * 12));
  const Vec3 side = Normalise(Cross(tangent, outward));
  const double a = v * TWO_PI;
  return centre + outward * (0.45 * std::cos(a)) + side * (0.45 * std::sin(a));
}

Vec3 Ball(double u, double v) { return SphereDirection(u, v) * 5.0; }

Vec3 SpikyBall(double u, double v) {
  // Twelve spikes toward the corners of an icosahedron.
  static const Vec3 corners[12] = {
      {0, 1, 1.618}, {0, -1, 1.618}, {0, 1, -1.618}, {0, -1, -1.618}, {1, 1.618, 0}, {-1, 1.618, 0},
      {1, -1.618, 0}, {-1, -1.618, 0}, {1.618, 0, 1}, {-1.618, 0, 1}, {1.618, 0, -1}, {-1.618, 0, -1}};
  const Vec3 d = SphereDirection(u, v);
  double spike = 0;
  for (const Vec3& c : corners) spike = std::max(spike, Dot(d, Normalise(c)));
  return d * (4.2 + 4.0 * std::pow(spike, 24.0));
}

namespace {
Vec3 LobedForm(double u, double v, double phase, double depth) {
  const Vec3 d = SphereDirection(u, v);
  const double lobes = std::sin(3 * d.x + phase) * std::cos(2 * d.y - phase) * std::sin(2.5 * d.z + 0.7) +
                       0.6 * std::sin(4 * d.y + 2 * phase) * std::cos(3 * d.x);
  return Vec3{d.x * 1.15, d.y * 0.95, d.z} * (5.0 * (1.0 + depth * lobes));
}
}  // namespace

Vec3 Blob(double u, double v) { return LobedForm(u, v, 0.0, 0.22); }

Vec3 BlobBudding(double u, double v) { return LobedForm(u, v, 1.9, 0.42); }
