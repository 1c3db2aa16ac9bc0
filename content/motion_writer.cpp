// QMOT motion files and the camera aiming that follows the renderer's mirrored conventions.
#include "content/motion_writer.h"

#include <cmath>
#include <cstring>

namespace {
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutF32(std::vector<uint8_t>& out, double v) {
  const float f = float(v);
  uint32_t u;
  std::memcpy(&u, &f, 4);
  PutU32(out, u);
}
void PutVec(std::vector<uint8_t>& out, Vec3 v) {
  PutF32(out, v.x);
  PutF32(out, v.y);
  PutF32(out, v.z);
}
}  // namespace

std::vector<uint8_t> WriteMotionFile(const std::vector<MotionKey>& keys) {
  std::vector<uint8_t> out{'Q', 'M', 'O', 'T', 2, 0, 0, 0};
  PutU32(out, uint32_t(keys.size()));
  PutU32(out, 0);
  for (const MotionKey& k : keys) {
    PutU32(out, uint32_t(k.frame));
    PutVec(out, k.position);
    PutVec(out, k.rotation);
    PutVec(out, k.scale);
    // One tension, continuity and bias per channel: position, rotation, scale alike.
    PutVec(out, {k.tension, k.tension, k.tension});
    PutVec(out, {k.continuity, k.continuity, k.continuity});
    PutVec(out, {k.bias, k.bias, k.bias});
    for (int i = 0; i < 4; ++i) PutU32(out, 0);
  }
  return out;
}

// The scene drawer moves a point by the object position minus the camera position with y and z
// negated, then turns it by the camera's negated angles about z, y and x. With z at 0 the view
// direction is turned by the y angle (yaw) and then the x angle (pitch); solving for the target
// on the view axis gives the two angles below.
Vec3 AimCamera(Vec3 eye, Vec3 target, double previousYaw) {
  const Vec3 d = eye - target;
  const double flat = std::sqrt(d.x * d.x + d.z * d.z);
  double yaw = std::atan2(d.x, d.z) / RENDER_DEG_TO_RAD;
  const double turn = 2 * 3.14159265358979323846 / RENDER_DEG_TO_RAD;
  while (yaw - previousYaw > turn / 2) yaw -= turn;
  while (yaw - previousYaw < -turn / 2) yaw += turn;
  const double pitch = -std::atan2(d.y, flat) / RENDER_DEG_TO_RAD;
  return {pitch, yaw, 0};
}

Vec3 ProjectForCamera(Vec3 eye, Vec3 rotation, Vec3 point) {
  // Translate: x + dx, y - dy, z - dz for the object at `point` and the camera at -eye.
  Vec3 p{point.x - eye.x, -(point.y - eye.y), -(point.z - eye.z)};
  const double gz = -rotation.z * RENDER_DEG_TO_RAD;
  const double gy = -rotation.y * RENDER_DEG_TO_RAD;
  const double gx = -rotation.x * RENDER_DEG_TO_RAD;
  p = {p.x * std::cos(gz) + p.y * std::sin(gz), -p.x * std::sin(gz) + p.y * std::cos(gz), p.z};
  p = {p.x * std::cos(gy) - p.z * std::sin(gy), p.y, p.x * std::sin(gy) + p.z * std::cos(gy)};
  p = {p.x, p.y * std::cos(gx) - p.z * std::sin(gx), p.y * std::sin(gx) + p.z * std::cos(gx)};
  if (p.z <= 0) return {0, 0, p.z};
  return {256.0 + p.x * 256.0 / p.z, 128.0 + p.y * 256.0 / p.z, p.z};
}
