// Motion keys, their channels, and the linear and tension-continuity-bias evaluation of an object's motion.
#include "scene/motion.h"

#include <cstdint>

namespace {

MotionKey* AppendKey(MotionChannel& channel) {
  ++channel.count;
  MotionKey* key = new MotionKey{};
  key->prev = channel.last;
  if (channel.last != nullptr) channel.last->next = key;
  channel.last = key;
  if (channel.count == 1) channel.first = key;
  return key;
}

void FreeKeys(MotionChannel& channel) {
  MotionKey* key = channel.first;
  while (key != nullptr) {
    MotionKey* next = key->next;
    delete key;
    key = next;
  }
  channel = MotionChannel{};
}

// Key times are int32 read from files: their difference is taken in 64 bits so that extreme
// values cannot overflow; for every difference that fits in 32 bits the float is the same.
float TimeDifference(int32_t later, int32_t earlier) {
  return static_cast<float>(static_cast<int64_t>(later) - static_cast<int64_t>(earlier));
}

// Evaluates one channel at t into out (three floats). defaultValue: what a channel with fewer
// than two keys writes first; null for position and rotation, which keep their values.
void EvaluateChannel(const MotionChannel& channel, float t, float out[3], const float* defaultValue) {
  if (channel.count >= 2) {
    const MotionKey* a = channel.first;
    for (int32_t pair = 0; pair < channel.count - 1 && a != nullptr && a->next != nullptr; ++pair) {
      const MotionKey* b = a->next;
      if (static_cast<float>(a->time) <= t && t < static_cast<float>(b->time)) {
        if (a->curve == 0) {
          EvaluateLinear(t, a, b, out);
        } else if (a->curve == 1) {
          EvaluateTcb(t, a, b, out);
        }
      }
      a = b;
    }
  }
  if (channel.count < 2 && defaultValue != nullptr) {
    for (int k = 0; k < 3; ++k) out[k] = defaultValue[k];
  }
  if (channel.count == 1 && channel.first != nullptr) {
    for (int k = 0; k < 3; ++k) out[k] = channel.first->value[k];
  }
  if (channel.count >= 2 && channel.last != nullptr && t > static_cast<float>(channel.last->time)) {
    for (int k = 0; k < 3; ++k) out[k] = channel.last->value[k];
  }
}

constexpr float DEFAULT_SCALE[3] = {1.0f, 1.0f, 1.0f};
constexpr float DEFAULT_ALPHA[3] = {1.0f, 1.0f, 1.0f};
constexpr float DEFAULT_FOV[3] = {34.7f, 34.7f, 34.7f};

}  // namespace

Motion::~Motion() {
  FreeKeys(position);
  FreeKeys(rotation);
  FreeKeys(scale);
  FreeKeys(alpha);
  FreeKeys(fov);
}

MotionKey* Motion::AddPositionKey() { return AppendKey(position); }
MotionKey* Motion::AddRotationKey() { return AppendKey(rotation); }
MotionKey* Motion::AddScaleKey() { return AppendKey(scale); }
MotionKey* Motion::AddAlphaKey() { return AppendKey(alpha); }
MotionKey* Motion::AddFovKey() { return AppendKey(fov); }

void EvaluateLinear(float t, const MotionKey* a, const MotionKey* b, float out[3]) {
  const float dt = TimeDifference(b->time, a->time);
  const float aTime = static_cast<float>(a->time);
  for (int k = 0; k < 3; ++k) {
    const float slope = (b->value[k] - a->value[k]) / dt;
    out[k] = a->value[k] - aTime * slope + t * slope;
  }
}

void HermiteBasis(float s, float h[4]) {
  const float s2 = s * s;
  const float s3 = s2 * s;
  h[0] = 2.0f * s3 - 3.0f * s2 + 1.0f;
  h[1] = -2.0f * s3 + 3.0f * s2;
  h[2] = s3 - 2.0f * s2 + s;
  h[3] = s3 - s2;
}

// Kochanek-Bartels segment. The usual halves of the tangent terms and the factor two of the time
// adjustment cancel, so neither appears; end keys use the one-sided term without adjustment.
void EvaluateTcb(float t, const MotionKey* a, const MotionKey* b, float out[3]) {
  const MotionKey* p = a->prev;
  const MotionKey* n = b->next;
  const float tA = a->tension, cA = a->continuity, bA = a->bias;
  const float tB = b->tension, cB = b->continuity, bB = b->bias;
  const float span = TimeDifference(b->time, a->time);
  const float s = (t - static_cast<float>(a->time)) / span;
  float h[4];
  HermiteBasis(s, h);
  for (int k = 0; k < 3; ++k) {
    const float delta = b->value[k] - a->value[k];
    float tangentA;
    if (p != nullptr) {
      tangentA = ((a->value[k] - p->value[k]) * (1.0f - tA) * (1.0f + cA) * (1.0f + bA) +
                  delta * (1.0f - tA) * (1.0f - cA) * (1.0f - bA)) *
                 span / TimeDifference(b->time, p->time);
    } else {
      tangentA = delta * (1.0f - tA) * (1.0f - cA) * (1.0f - bA);
    }
    float tangentB;
    if (n != nullptr) {
      tangentB = (delta * (1.0f - tB) * (1.0f - cB) * (1.0f + bB) +
                  (n->value[k] - b->value[k]) * (1.0f - tB) * (1.0f + cB) * (1.0f - bB)) *
                 span / TimeDifference(n->time, a->time);
    } else {
      tangentB = delta * (1.0f - tB) * (1.0f - cB) * (1.0f + bB);
    }
    out[k] = h[0] * a->value[k] + h[1] * b->value[k] + h[2] * tangentA + h[3] * tangentB;
  }
}

void EvaluateMotion(const Motion& motion, float t, MotionPose& pose) {
  EvaluateChannel(motion.position, t, pose.position, nullptr);
  EvaluateChannel(motion.rotation, t, pose.rotation, nullptr);
  EvaluateChannel(motion.scale, t, pose.scale, DEFAULT_SCALE);
  // alpha and fov are evaluated as vectors like the others; only the first component is kept.
  float alphaVector[3] = {*pose.alpha, 0.0f, 0.0f};
  EvaluateChannel(motion.alpha, t, alphaVector, DEFAULT_ALPHA);
  *pose.alpha = alphaVector[0];
  float fovVector[3] = {*pose.fov, 0.0f, 0.0f};
  EvaluateChannel(motion.fov, t, fovVector, DEFAULT_FOV);
  *pose.fov = fovVector[0];
}
