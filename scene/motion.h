// Motion keys and their five channels (position, rotation, scale, alpha, fov).
#pragma once

#include <cstdint>

struct MotionKey {
  int32_t time = 0;  // frame number on the object's own clock
  float value[3] = {};
  float tension = 0;
  float continuity = 0;
  float bias = 0;
  int32_t curve = 0;  // segment from this key: 0 linear, 1 TCB, other: not interpolated
  MotionKey* next = nullptr;
  MotionKey* prev = nullptr;
};

struct MotionChannel {
  MotionKey* first = nullptr;
  int32_t count = 0;
  MotionKey* last = nullptr;  // tail of the list, so appending never walks it
};

// Owns its keys.
struct Motion {
  MotionChannel position, rotation, scale, alpha, fov;

  Motion() = default;
  Motion(const Motion&) = delete;
  Motion& operator=(const Motion&) = delete;
  ~Motion();

  MotionKey* AddPositionKey();
  MotionKey* AddRotationKey();
  MotionKey* AddScaleKey();
  MotionKey* AddAlphaKey();
  MotionKey* AddFovKey();
};

// Where an object's motion puts it: its channels' values, written over in place (a channel without
// keys leaves position and rotation as they are and writes its default to the others).
struct MotionPose {
  float* position;  // three floats
  float* rotation;  // three floats
  float* scale;     // three floats
  float* alpha;
  float* fov;
};

// Evaluates every channel of motion at t (frames) into pose.
void EvaluateMotion(const Motion& motion, float t, MotionPose& pose);

// Segment evaluation between keys a and b at time t (frames); each writes three floats to out.
void EvaluateLinear(float t, const MotionKey* a, const MotionKey* b, float out[3]);
void EvaluateTcb(float t, const MotionKey* a, const MotionKey* b, float out[3]);
// Cubic Hermite weights: h[0] of a's value, h[1] of b's value, h[2] of a's tangent, h[3] of b's.
void HermiteBasis(float s, float h[4]);
