// Tests of corner-by-corner submission into the triangle list.
#include "render/triangle_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/matrix.h"
#include "render/render_state.h"

namespace {

class TriangleListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RendererInit();
    LoadIdentity();
    BeginFrame();
    BeginTriangles();
  }
  void TearDown() override { RendererShutdown(); }

  static int AddTexture(int w, int h) {
    std::vector<uint32_t> pixels(size_t(w) * h, 0);
    return CreateTexture(w, h, 4, pixels.data());
  }
  static void Corner(float x, float y, float z) { SubmitVertex(x, y, z); }
  static void Triangle() {
    Corner(0, 0, 10);
    Corner(1, 0, 10);
    Corner(0, 1, 10);
  }
  static const RenderTriangle& Last() { return triangleList.slots[triangleList.count - 1]; }
};

TEST_F(TriangleListTest, EveryThirdPositionEmitsATriangle) {
  SubmitVertex(1, 2, 3);
  SubmitVertex(4, 5, 6);
  EXPECT_EQ(triangleList.count, 0);
  EXPECT_EQ(pendingCorners.cornerCount, 2);
  SubmitVertex(7, 8, 9);
  EXPECT_EQ(triangleList.count, 1);
  EXPECT_EQ(pendingCorners.cornerCount, 0);
  const RenderTriangle& t = Last();
  EXPECT_EQ(t.v[0].x, 1.0f);
  EXPECT_EQ(t.v[1].y, 5.0f);
  EXPECT_EQ(t.v[2].z, 9.0f);
  // Without BeginTriangles, a run of positions that is not a multiple of three carries over.
  SubmitVertex(0, 0, 1);
  BeginTriangles();
  Triangle();
  EXPECT_EQ(triangleList.count, 2);
  EXPECT_EQ(Last().v[0].z, 10.0f);
}

TEST_F(TriangleListTest, TexCoordIsClampedButTexCoord2IsNot) {
  SubmitTexCoord(1.5f, -0.2f);
  SubmitTexCoord2(1.5f, -0.2f);
  EXPECT_EQ(pendingCorners.pendingTexCoord[0][0], 1.0f);
  EXPECT_EQ(pendingCorners.pendingTexCoord[0][1], 0.0f);
  EXPECT_EQ(pendingCorners.pendingTexCoord2[0][0], 1.5f);
  EXPECT_EQ(pendingCorners.pendingTexCoord2[0][1], -0.2f);
  SubmitTexCoord(0.25f, 0.75f);
  EXPECT_EQ(pendingCorners.pendingTexCoord[0][0], 0.25f);
  EXPECT_EQ(pendingCorners.pendingTexCoord[0][1], 0.75f);
}

TEST_F(TriangleListTest, GivenCoordinatesMapOntoTexels) {
  BindTexture(AddTexture(256, 256));
  BindLightmap(AddTexture(64, 32));
  for (int k = 0; k < 3; ++k) {
    SubmitTexCoord(1, k * 0.5f);
    SubmitTexCoord2(0.5f, 2.0f);
    SubmitNormal(0, 0, 1);
    SubmitVertex(float(k), 0, 10);
  }
  const RenderTriangle& t = Last();
  EXPECT_EQ(t.v[0].u, 255.0f);
  EXPECT_EQ(t.v[0].v, 0.0f);
  EXPECT_EQ(t.v[2].v, 255.0f);
  EXPECT_EQ(t.v[1].v, 127.5f);
  EXPECT_EQ(t.v[0].lu, 31.5f);  // (64 - 1) * 0.5
  EXPECT_EQ(t.v[0].lv, 62.0f);  // (32 - 1) * 2: lightmap coordinates are not clamped
  EXPECT_EQ(triangleList.textureId[0], 0);
  EXPECT_EQ(triangleList.lightmapId[0], 1);
}

TEST_F(TriangleListTest, EnvironmentMapUsesTheEyeSpaceNormal) {
  BindTexture(AddTexture(256, 256));
  EnableCap(CAP_ENV_MAP);
  struct Case {
    float nx, ny, nz;
    float u, v;
  };
  const Case cases[] = {{0, 0, 1, 128, 128}, {1, 0, 0, 256, 128}, {0, -3, 0, 128, 0}};
  for (const Case& c : cases) {
    SubmitTexCoord(0.5f, 0.5f);
    for (int k = 0; k < 3; ++k) {
      SubmitNormal(c.nx, c.ny, c.nz);
      SubmitVertex(float(k), 1, 10);
    }
    EXPECT_EQ(Last().v[1].u, c.u) << c.nx << " " << c.ny << " " << c.nz;
    EXPECT_EQ(Last().v[1].v, c.v) << c.nx << " " << c.ny << " " << c.nz;
  }
  // With CAP_ENV_MAP_LIGHTMAP too, the texture takes the given coordinates and the lightmap the
  // normal.
  BindLightmap(AddTexture(128, 128));
  EnableCap(CAP_ENV_MAP_LIGHTMAP);
  for (int k = 0; k < 3; ++k) {
    SubmitTexCoord(1, 0);
    SubmitNormal(1, 0, 0);
    SubmitVertex(float(k), 1, 10);
  }
  EXPECT_EQ(Last().v[0].u, 255.0f);
  EXPECT_EQ(Last().v[0].lu, 128.0f);
  EXPECT_EQ(Last().v[0].lv, 64.0f);
}

TEST_F(TriangleListTest, TranslationTiltsNormals) {
  Translate(0, 0, -100);  // eye z + 100
  for (int k = 0; k < 3; ++k) {
    SubmitNormal(1, 0, 0);
    SubmitVertex(float(k), 0, 0);
  }
  const RenderVertex& v = Last().v[0];
  EXPECT_EQ(v.z, 100.0f);
  EXPECT_NEAR(v.nx, 0.707107, 1e-6);
  EXPECT_EQ(v.ny, 0.0f);
  EXPECT_NEAR(v.nz, 0.707107, 1e-6);
}

TEST_F(TriangleListTest, StateAtTheThirdCornerCounts) {
  const int a = AddTexture(256, 256);
  const int b = AddTexture(256, 256);
  BindTexture(a);
  SubmitVertex(0, 0, 1);
  SubmitVertex(1, 0, 1);
  BindTexture(b);
  EnableCap(CAP_WIREFRAME);
  BindLightmap(a);
  SubmitVertex(0, 1, 1);
  EXPECT_EQ(triangleList.textureId[0], b);
  EXPECT_EQ(triangleList.lightmapId[0], a);
  EXPECT_EQ(triangleList.wireframe[0], 1);
  DisableCap(CAP_WIREFRAME);
  BindLightmap(-1);
  Triangle();
  EXPECT_EQ(triangleList.wireframe[1], 0);
  EXPECT_EQ(triangleList.lightmapId[1], -1);
}

TEST_F(TriangleListTest, CornersInheritWhatThePreviousCallerLeft) {
  BindTexture(AddTexture(256, 256));
  for (int k = 0; k < 3; ++k) {
    SubmitTexCoord(1, 1);
    SubmitVertex(float(k), 0, 1);
  }
  Triangle();  // no coordinates given: the slots still hold (1, 1)
  EXPECT_EQ(Last().v[2].u, 255.0f);
  EXPECT_EQ(Last().v[2].v, 255.0f);
}

// Ids the registry never handed out leave the coordinates alone instead of reading beyond it.
TEST_F(TriangleListTest, UnknownBindingsAreNotLookedUp) {
  for (int id : {-7, 0, 255, 100000}) {
    BindTexture(id);
    BindLightmap(id);
    SubmitTexCoord(1, 1);
    SubmitTexCoord2(1, 1);
    Triangle();
    EXPECT_EQ(Last().v[0].u, 0.0f) << id;
    EXPECT_EQ(Last().v[0].lu, 0.0f) << id;
    EXPECT_EQ(triangleList.textureId[triangleList.count - 1], id);
  }
}

TEST_F(TriangleListTest, AFullListDropsFurtherTriangles) {
  for (int i = 0; i < MAX_TRIANGLES; ++i) Triangle();
  EXPECT_EQ(triangleList.count, MAX_TRIANGLES);
  SubmitVertex(5, 5, 5);
  SubmitVertex(6, 6, 6);
  SubmitVertex(7, 7, 7);
  EXPECT_EQ(triangleList.count, MAX_TRIANGLES);
  EXPECT_EQ(pendingCorners.cornerCount, 0);
  EXPECT_EQ(triangleList.slots[MAX_TRIANGLES - 1].v[0].z, 10.0f);
}

}  // namespace
