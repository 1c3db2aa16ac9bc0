// Batches of textured square particles facing the viewer, drawn in the additive-alpha mode.
#pragma once

#include <cstdint>

struct SceneObject;

// One particle; the animating part shares the record and owns speed and radius.
struct Sprite {
  float position[3] = {};  // translation of the square
  float roll = 0;          // rotation about the view axis, degrees
  float speed = 0;         // not read by the renderer
  float radius = 0;        // not read by the renderer
  int32_t texture = -1;    // texture id
  float size = 0;          // half the side of the square
};

// A complete batch: empties the triangle list, submits two triangles per sprite, flushes in blend
// mode 7 and leaves the blend mode at 4. camera may be null (then zOffset moves the sprites).
void DrawSprites(const Sprite* sprites, int count, const SceneObject* camera, float zOffset);
