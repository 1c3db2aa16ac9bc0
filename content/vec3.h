// A small double-precision 3-vector for the content generator's geometry and camera paths.
#pragma once

#include <cmath>

// Plain aggregate whose three components start at zero, so a default-constructed Vec3 is the
// origin.
struct Vec3 {
  double x = 0, y = 0, z = 0;
};

constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 operator*(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
constexpr double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed cross product: Cross({1,0,0}, {0,1,0}) gives {0,0,1}.
constexpr Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Normalise(Vec3 a) {
  const double l = Length(a);
  // A zero vector has no direction and comes back unchanged, so no division by zero takes place.
  return l > 0 ? a * (1.0 / l) : a;
}
