// Tests of drawing scenes: visibility by the scene clock, bindings read through references, the
// modelview of object and camera, and a whole frame against the same triangles submitted by hand.
#include "scene/draw_scene.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/flush.h"
#include "render/matrix.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "render/triangle_list.h"
#include "scene/xml_scene.h"
#include "tests/support/chunks.h"

namespace {

class DrawSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FrameBufferInit();
    RendererInit();
    XmlLoaderReset();
  }
  void TearDown() override {
    XmlLoaderReset();
    RendererShutdown();
    FrameBufferRelease();
  }

  // One triangle in front of the default camera, corner 0 at the model origin.
  static Mesh* AddTriangleMesh(Scene& scene) {
    Mesh* mesh = scene.AddMesh();
    mesh->vertexCount = 3;
    mesh->polygonCount = 1;
    mesh->vertices.resize(3);
    mesh->vertices[1].x = 4.0f;
    mesh->vertices[2].y = 4.0f;
    mesh->polygons.resize(1);
    mesh->polygons[0].index[0] = 0;
    mesh->polygons[0].index[1] = 1;
    mesh->polygons[0].index[2] = 2;
    return mesh;
  }

  static int AddTexture() {
    std::vector<uint32_t> pixels(256 * 256);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    return CreateTexture(256, 256, 4, pixels.data());
  }
};

TEST_F(DrawSceneTest, ObjectsAreDrawnOnlyInsideTheirWindow) {
  struct Case {
    float start, end, time;
    bool drawn;
  };
  const Case cases[] = {
      {0, 0, 0, false}, {0, 0, 0.5f, true}, {10, 20, 10, false},
      {10, 20, 15, true}, {10, 20, 20, false}, {10, 0, 5, false},
  };
  for (const Case& c : cases) {
    Scene scene;
    SceneObject* object = scene.AddObject(AddTriangleMesh(scene));
    object->start = c.start;
    object->end = c.end;
    scene.time = c.time;
    DrawScene(scene);
    EXPECT_EQ(triangleList.count, c.drawn ? 1 : 0) << c.start << " " << c.end << " at " << c.time;
  }
}

TEST_F(DrawSceneTest, HiddenObjectsAndEachSceneStartTheListAnew) {
  Scene scene;
  scene.time = 1;
  scene.AddObject(AddTriangleMesh(scene));
  SceneObject* hidden = scene.AddObject(scene.meshes);
  DrawScene(scene);
  EXPECT_EQ(triangleList.count, 2);
  hidden->hidden = 1;
  DrawScene(scene);
  EXPECT_EQ(triangleList.count, 1);
}

TEST_F(DrawSceneTest, BindingsAreReadThroughTheMeshReferences) {
  Scene scene;
  scene.time = 1;
  Mesh* mesh = AddTriangleMesh(scene);
  scene.AddObject(mesh);
  const int textureA = AddTexture();
  const int textureB = AddTexture();
  int other = textureB;
  int texture = textureA;
  int lightmap = textureB;

  // No surface, or a first surface without texture: -1, whatever the other surfaces hold.
  mesh->surfaceCount = 3;
  mesh->surfaceTexture[1] = &other;
  DrawScene(scene);
  EXPECT_EQ(triangleList.textureId[0], -1);
  EXPECT_EQ(triangleList.lightmapId[0], -1);

  mesh->surfaceTexture[0] = &texture;
  mesh->lightmap = &lightmap;
  mesh->wireframe = 1;
  mesh->envMap = 1;
  DrawScene(scene);
  EXPECT_EQ(triangleList.textureId[0], textureA);
  EXPECT_EQ(triangleList.lightmapId[0], textureB);
  EXPECT_EQ(triangleList.wireframe[0], 1);
  EXPECT_EQ(render.capEnvMap, 1);  // left as the last drawn mesh set it

  texture = textureB;  // the owner of the int swaps the texture without touching the mesh
  mesh->wireframe = 0;
  mesh->envMap = 0;
  DrawScene(scene);
  EXPECT_EQ(triangleList.textureId[0], textureB);
  EXPECT_EQ(triangleList.wireframe[0], 0);
  EXPECT_EQ(render.capEnvMap, 0);

  mesh->surfaceCount = 0;  // no surfaces: the first entry is not looked at
  DrawScene(scene);
  EXPECT_EQ(triangleList.textureId[0], -1);
}

TEST_F(DrawSceneTest, DefaultCameraLooksTowardDecreasingZ) {
  Scene scene;
  scene.time = 1;
  SceneObject* object = scene.AddObject(AddTriangleMesh(scene));
  DrawScene(scene);
  ASSERT_EQ(triangleList.count, 1);
  EXPECT_FLOAT_EQ(triangleList.slots[0].v[0].x, 0.0f);
  EXPECT_FLOAT_EQ(triangleList.slots[0].v[0].y, 0.0f);
  EXPECT_FLOAT_EQ(triangleList.slots[0].v[0].z, 20.0f);  // the model origin, 20 in front
  EXPECT_EQ(sortList.count, 1);

  object->position[2] = 30.0f;
  DrawScene(scene);
  ASSERT_EQ(triangleList.count, 1);
  EXPECT_FLOAT_EQ(triangleList.slots[0].v[0].z, -10.0f);
  EXPECT_EQ(sortList.count, 0);  // behind the viewer: dropped by the flush
}

// The whole road: scene file, motion keys, update, drawing and flush give the same frame as the
// triangles of the same sphere submitted by hand at the places the keys put object and camera.
TEST_F(DrawSceneTest, SceneFrameEqualsHandSubmittedFrame) {
  const int texture = AddTexture();
  EnableCap(CAP_TEXTURE);
  Scene scene;
  const std::vector<std::string> lines = {
      "<demo>", "<scene>",
      "<CreateSphere name=\"ball\" radius=\"6\" slices=\"12\"/>",
      "<object name=\"b\" mesh=\"ball\">",
      "<key time=\"0\" pos_x=\"2\" rot_y=\"30\" rot_x=\"10\"/>",
      "</object>",
      "<camera>",
      "<key time=\"0\" pos_z=\"20\" rot_z=\"0\"/>",
      "<key time=\"1\" pos_z=\"40\" pos_y=\"4\" rot_z=\"20\"/>",
      "</camera>",
      "</scene>", "</demo>"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  testing::internal::CaptureStdout();
  ASSERT_EQ(LoadScene(scene, testsupport::ChunkFromBytes(text), 0.0f), 1);
  testing::internal::GetCapturedStdout();
  Mesh* ball = scene.meshes;
  ASSERT_NE(ball, nullptr);
  int textureId = texture;
  ball->surfaceTexture[0] = &textureId;

  scene.frameDelta = 0.5f;  // 15 of the camera's 30 frames: halfway
  scene.Update();
  FrameBufferClear();
  DrawScene(scene);
  std::vector<uint32_t> drawn(FrameBuffer.pixels, FrameBuffer.pixels + WIDTH * HEIGHT);

  FrameBufferClear();
  BeginFrame();
  LoadIdentity();
  Rotate(10, 30, 0);
  Translate(2, 0, 0);
  Translate(-0.0f, -2.0f, -30.0f);
  Rotate(-0.0f, -0.0f, -10.0f);
  BindTexture(texture);
  BindLightmap(-1);
  DisableCap(CAP_ENV_MAP);
  DisableCap(CAP_WIREFRAME);
  BeginTriangles();
  for (const MeshPolygon& polygon : ball->polygons) {
    for (int e = 0; e < 3; ++e) {
      const MeshVertex& v = ball->vertices[polygon.index[e]];
      SubmitTexCoord(polygon.u[e], polygon.v[e]);
      SubmitTexCoord2(v.lu, v.lv);
      SubmitNormal(v.nx, v.ny, v.nz);
      SubmitVertex(v.x, v.y, v.z);
    }
  }
  EndTriangles();
  FlushFrame();
  std::vector<uint32_t> byHand(FrameBuffer.pixels, FrameBuffer.pixels + WIDTH * HEIGHT);

  int painted = 0;
  for (uint32_t pixel : byHand) painted += pixel != 0 ? 1 : 0;
  EXPECT_GT(painted, 1000);  // the sphere is on screen, so the comparison means something
  EXPECT_TRUE(drawn == byHand);
}

}  // namespace
