// Batches of textured square particles facing the viewer, drawn in the additive-alpha mode.
#include "scene/sprites.h"

#include "render/combine.h"
#include "render/flush.h"
#include "render/matrix.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "render/triangle_list.h"
#include "scene/scene.h"

// Draws a whole batch of square textured particles: it sets the blend state once, then for each
// sprite binds its texture, rebuilds the transform from identity and submits two triangles at
// depth 1, and it flushes once after the loop. With a camera, the sprite's roll takes the place of
// the camera's z rotation in the first rotation; without one, only the roll and a z shift by
// zOffset apply.
void DrawSprites(const Sprite* sprites, int count, const SceneObject* camera, float zOffset) {
  EnableCap(CAP_RESERVED);
  DisableCap(CAP_ENV_MAP);
  SetRenderParam(PARAM_BLEND_MODE, COMBINE_ALPHA_ADD);
  BeginFrame();
  for (int i = 0; i < count; ++i) {
    const Sprite& s = sprites[i];
    BindTexture(s.texture);
    LoadIdentity();
    if (camera != nullptr) {
      Rotate(camera->rotation[0], camera->rotation[1], s.roll);
      Translate(s.position[0], s.position[1], s.position[2]);
      Translate(-camera->position[0], -camera->position[1], -camera->position[2]);
      Rotate(-camera->rotation[0], -camera->rotation[1], -camera->rotation[2]);
    } else {
      Rotate(0, 0, s.roll);
      Translate(s.position[0], s.position[1], s.position[2] - zOffset);
    }
    // This is half the side, so a size of 0.5 gives a square from -0.5 to 0.5.
    const float h = s.size;
    BeginTriangles();
    SubmitTexCoord(0, 1);
    SubmitVertex(-h, -h, 1);
    SubmitTexCoord(1, 1);
    SubmitVertex(h, -h, 1);
    SubmitTexCoord(1, 0);
    SubmitVertex(h, h, 1);
    EndTriangles();
    BeginTriangles();
    SubmitTexCoord(1, 0);
    SubmitVertex(h, h, 1);
    SubmitTexCoord(0, 0);
    SubmitVertex(-h, h, 1);
    SubmitTexCoord(0, 1);
    SubmitVertex(-h, -h, 1);
    EndTriangles();
  }
  FlushFrame();
  // Copy blending is restored so that later draws are not additive.
  SetRenderParam(PARAM_BLEND_MODE, COMBINE_COPY);
}
