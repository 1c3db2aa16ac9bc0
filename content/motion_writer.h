// Key frames of objects and cameras: the binary motion file (QMOT version 2) and camera aiming.
#pragma once

#include <cstdint>
#include <vector>

#include "content/vec3.h"

// One key: position, rotation (degrees of the renderer's angle unit) and scale at a frame of the
// object's own clock (30 frames a second), with its tension, continuity and bias.
struct MotionKey {
  int frame = 0;
  Vec3 position;
  Vec3 rotation;
  Vec3 scale{1, 1, 1};
  double tension = 0, continuity = 0, bias = 0;
};

constexpr int QMOT_HEADER_SIZE = 16;
constexpr int QMOT_RECORD_SIZE = 92;

// "QMOT", version 2, the key count, then one 92-byte little-endian record per key.
std::vector<uint8_t> WriteMotionFile(const std::vector<MotionKey>& keys);

// The renderer turns degrees into radians with 3.14 / 180, not pi / 180; aiming uses the same unit.
constexpr double RENDER_DEG_TO_RAD = 3.14 / 180.0;

// Rotation (x, y, z) that makes a camera at `eye` look straight at `target` with its
// z rotation at 0. `previousYaw` picks the turn of the y angle nearest to it, so a path of
// keys turns smoothly instead of wrapping at 360.
Vec3 AimCamera(Vec3 eye, Vec3 target, double previousYaw);

// Where a world point lands for a camera at `eye` with rotation `rotation`, following the
// renderer's transform order; x and y in frame pixels, z the depth (positive in front).
Vec3 ProjectForCamera(Vec3 eye, Vec3 rotation, Vec3 point);

// Camera keys every `step` frames from frame 0 to `lastFrame`, placed by `path` and aimed at
// `target` (both functions of the frame).
template <typename PathFn, typename TargetFn>
std::vector<MotionKey> CameraKeys(int lastFrame, int step, PathFn path, TargetFn target) {
  std::vector<MotionKey> keys;
  double yaw = 0;
  for (int f = 0;; f += step) {
    if (f > lastFrame) f = lastFrame;
    MotionKey k;
    k.frame = f;
    k.position = path(double(f));
    k.rotation = AimCamera(k.position, target(double(f)), yaw);
    yaw = k.rotation.y;
    keys.push_back(k);
    if (f == lastFrame) break;
  }
  return keys;
}
