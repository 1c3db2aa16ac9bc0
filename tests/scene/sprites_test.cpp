// Tests of sprite batches.
#include "scene/sprites.h"

#include <gtest/gtest.h>

#include <new>

#include "render/flush.h"
#include "scene/scene.h"
#include "tests/support/render_fixture.h"

namespace {

// A camera record that is never destroyed: the sprite drawer reads only its position and rotation,
// and this keeps the test free of the motion code that owns a scene object's keys.
SceneObject& Camera(float x, float y, float z) {
  alignas(SceneObject) static unsigned char storage[sizeof(SceneObject)];
  static SceneObject* camera = new (storage) SceneObject();
  camera->position[0] = x;
  camera->position[1] = y;
  camera->position[2] = z;
  return *camera;
}

class SpritesTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    Record();
  }
};

TEST_F(SpritesTest, EmptyBatchStillEmptiesFlushesAndRestoresTheBlendMode) {
  AddTriangle(AtScreen(10, 10), AtScreen(50, 10), AtScreen(10, 50), AddTexture());
  SetRenderParam(PARAM_BLEND_MODE, 1);
  DrawSprites(nullptr, 0, nullptr, 0.0f);
  EXPECT_EQ(triangleList.count, 0);
  EXPECT_EQ(sortList.count, 0);
  EXPECT_TRUE(sinkCalls.empty());
  EXPECT_EQ(render.blendMode, 4);
  EXPECT_EQ(render.capReserved, 1);
}

TEST_F(SpritesTest, WithoutCameraTheZOffsetPlacesTheSquare) {
  Sprite s;
  s.position[2] = 9.0f;
  s.size = 2.5f;
  s.texture = AddTexture();
  EnableCap(CAP_ENV_MAP);
  DrawSprites(&s, 1, nullptr, 8.0f);
  EXPECT_EQ(render.capEnvMap, 0);
  ASSERT_EQ(triangleList.count, 2);
  // Rotate(0, 0, 0) then Translate(0, 0, 1): corners given at z = 1 land at eye z = 0.
  const float h = 2.5f;
  const float corners[6][2] = {{-h, -h}, {h, -h}, {h, h}, {h, h}, {-h, h}, {-h, -h}};
  const float texels[6][2] = {{0, 255}, {255, 255}, {255, 0}, {255, 0}, {0, 0}, {0, 255}};
  for (int i = 0; i < 6; ++i) {
    const RenderVertex& v = triangleList.slots[i / 3].v[i % 3];
    EXPECT_EQ(v.x, corners[i][0]) << i;
    EXPECT_EQ(v.y, corners[i][1]) << i;
    EXPECT_EQ(v.z, 0.0f) << i;
    EXPECT_EQ(v.u, texels[i][0]) << i;
    EXPECT_EQ(v.v, texels[i][1]) << i;
  }
  EXPECT_EQ(triangleList.textureId[1], s.texture);
}

// From the scene's default camera (0, 0, 20) the squares face the viewer: both triangles of each
// sprite are front faces, filled in blend mode 7, and the mode is 4 again afterwards.
TEST_F(SpritesTest, CameraViewDrawsEveryTriangleInAdditiveMode) {
  const SceneObject& camera = Camera(0, 0, 20);
  Sprite sprites[2];
  sprites[0].texture = AddTexture();
  sprites[0].size = 1.0f;
  sprites[0].roll = 30.0f;
  sprites[1].texture = AddTexture(0xFF800000u);
  sprites[1].size = 2.0f;
  sprites[1].position[0] = 3.0f;
  DrawSprites(sprites, 2, &camera, 100.0f);
  ASSERT_EQ(Count(SinkCall::TEXTURED), 4);
  for (const SinkCall& call : sinkCalls) EXPECT_EQ(call.blendMode, 7);
  EXPECT_EQ(triangleList.slots[0].v[0].z, 21.0f);
  EXPECT_EQ(render.blendMode, 4);
  EXPECT_EQ(render.currentTexture, sprites[1].texture);
}

// Sprites keep whatever lightmap and wireframe state the previous drawer left current.
TEST_F(SpritesTest, LightmapAndWireframeAreInherited) {
  const SceneObject& camera = Camera(0, 0, 20);
  Sprite s;
  s.texture = AddTexture();
  s.size = 1.0f;
  BindLightmap(AddTexture());
  EnableCap(CAP_WIREFRAME);
  DrawSprites(&s, 1, &camera, 0.0f);
  EXPECT_EQ(Count(SinkCall::LIGHTMAPPED), 2);
  EXPECT_EQ(Count(SinkCall::WIRE), 2);
}

}  // namespace
