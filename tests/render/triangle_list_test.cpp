// Tests of corner-by-corner submission into the triangle list.
#include "render/renderer.h"
#include "render/triangle_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "image/image.h"
#include "render/flush.h"
#include "render/matrix.h"
#include "render/render_state.h"
#include "tests/support/submit_mesh_reference.h"

namespace {

// Tests that corners given one at a time through SubmitVertex and the SubmitTexCoord,
// SubmitTexCoord2 and SubmitNormal calls gather in pendingCorners, and that every third position
// turns them into one RenderTriangle in triangleList. The triangle takes its texture, lightmap and
// wireframe state from the moment its third corner arrives. Texture coordinates are scaled to
// texels by the bound image's size, or come from the eye-space normal when environment mapping is
// on. SubmitMesh is checked bit for bit against SubmitMeshReference through RunSubmission, which
// gives both paths the same pre-filled list and pending corners. It is also checked against the
// frame the reference draws. Each test gets a fresh renderer: frame buffer, renderer, identity
// matrix, open frame and an empty corner run, in that order, released in reverse by TearDown.
class TriangleListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FrameBufferInit();
    RendererInit();
    LoadIdentity();
    BeginFrame();
    BeginTriangles();
  }
  void TearDown() override {
    RendererShutdown();
    FrameBufferRelease();
  }

  // Only the size matters to these tests, so the pixels are all zero; for a zero side the vector
  // is empty and CreateTexture still records the other side.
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
  // Valid only after at least one triangle has been emitted, since it indexes count - 1.
  static const RenderTriangle& Last() { return triangleList.slots[triangleList.count - 1]; }
};

TEST_F(TriangleListTest, EveryThirdPositionEmitsATriangle) {
  // The first two positions only fill pending slots; the third emits the triangle and resets
  // cornerCount to 0.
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
  // BeginTriangles discards the single leftover corner at z 1, so the next three corners form a
  // triangle of their own whose first corner has z 10.
  BeginTriangles();
  Triangle();
  EXPECT_EQ(triangleList.count, 2);
  EXPECT_EQ(Last().v[0].z, 10.0f);
}

TEST_F(TriangleListTest, TexCoordIsClampedButTexCoord2IsNot) {
  // SubmitTexCoord clamps each coordinate into 0..1 (1.5 to 1, -0.2 to 0), while SubmitTexCoord2
  // stores the same values unchanged.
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

// Coordinates are scaled by the side minus one: on the 256 x 256 texture u = 1 gives 255 and v =
// 0.5 gives 127.5. The textures created here are expected to get ids 0 and 1.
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

// A texture with a zero side keeps its other side: a 0 x 4 texture maps v with H = 4.
TEST_F(TriangleListTest, ATextureWithAZeroSideKeepsItsOtherSide) {
  BindTexture(AddTexture(0, 4));
  const Image& slot = render.textures.slots[render.currentTexture].image;
  EXPECT_EQ(slot.width, 0);
  EXPECT_EQ(slot.height, 4);
  for (int k = 0; k < 3; ++k) {
    SubmitTexCoord(0.5f, 1);
    SubmitVertex(float(k), float(k % 2), 10);
  }
  EXPECT_EQ(Last().v[0].v, 3.0f);   // (H - 1) * 1
  EXPECT_EQ(Last().v[0].u, -0.5f);  // (W - 1) * 0.5
  // Both of the first two corners map v = 1 to 3, so their sum is 6.
  EXPECT_EQ(Last().v[0].v + Last().v[1].v, 6.0f);
}

// With CAP_ENV_MAP the given (0.5, 0.5) is ignored and the unit normal picks the texel as half the
// side plus half the side times its x and y. So (1, 0, 0) gives u = 128 + 128 = 256, and (0, -3,
// 0) normalises to y = -1, giving v = 0.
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
  // On the 128 x 128 lightmap the same rule gives lu = 64 + 64 = 128 and lv = 64.
  EXPECT_EQ(Last().v[0].lu, 128.0f);
  EXPECT_EQ(Last().v[0].lv, 64.0f);
}

// After moving the eye back 100 units the test expects the x-facing normal to come out tilted half
// way toward z, with both components about 0.707.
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

// Texture b, lightmap a and wireframe were all set after the first two corners, yet they are what
// the triangle records, because the state is read at the third corner.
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

// Pending coordinates persist after a triangle is emitted, so corners given no coordinates reuse
// the last ones.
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
  // None of these ids was created in this test, 0 included. The coordinates stay 0 but the id is
  // still recorded with the triangle.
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
  // With the list full, three more corners still complete a run and clear cornerCount, but add no
  // triangle; the last slot keeps its earlier corners.
  SubmitVertex(5, 5, 5);
  SubmitVertex(6, 6, 6);
  SubmitVertex(7, 7, 7);
  EXPECT_EQ(triangleList.count, MAX_TRIANGLES);
  EXPECT_EQ(pendingCorners.cornerCount, 0);
  EXPECT_EQ(triangleList.slots[MAX_TRIANGLES - 1].v[0].z, 10.0f);
}

// SubmitMesh against the corner calls it stands for. A random mesh in front of the eye, with
// special values (NaN, infinities, huge, zero normals), indices outside the vertices and coordinates
// outside 0..1 mixed in.
struct RandomMesh {
  std::vector<MeshVertex> vertices;
  std::vector<MeshPolygon> polygons;
};

// With specials on, about one value in 23 is swapped for a special value, one vertex in 31 gets a
// zero normal, and one index in 41 points outside the vertices (-1, or up to vertexCount + 2).
// Texture coordinates spread about -0.3..1.3 and lightmap ones about -0.2..1.2.
RandomMesh MakeRandomMesh(std::mt19937& rng, int vertexCount, int polygonCount, bool specials) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const float special[] = {NAN, -NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 0.0f, -0.0f, 1e-30f};
  auto pick = [&](float usual) { return specials && rng() % 23 == 0 ? special[rng() % 9] : usual; };
  RandomMesh mesh;
  mesh.vertices.resize(size_t(vertexCount));
  for (MeshVertex& v : mesh.vertices) {
    v.x = pick(unit(rng) * 12.0f);
    v.y = pick(unit(rng) * 6.0f);
    v.z = pick(unit(rng) * 4.0f);
    v.nx = pick(unit(rng));
    v.ny = pick(unit(rng));
    v.nz = pick(unit(rng));
    if (specials && rng() % 31 == 0) v.nx = v.ny = v.nz = 0.0f;
    v.lu = pick(unit(rng) * 0.7f + 0.5f);
    v.lv = pick(unit(rng) * 0.7f + 0.5f);
  }
  mesh.polygons.resize(size_t(polygonCount));
  for (MeshPolygon& p : mesh.polygons) {
    for (int e = 0; e < 3; ++e) {
      // With no vertices the modulus falls back to 1, so every index is 0 and names no vertex.
      p.index[e] = int16_t(rng() % uint32_t(vertexCount > 0 ? vertexCount : 1));
      if (specials && rng() % 41 == 0) p.index[e] = int16_t(rng() % 2 ? -1 : vertexCount + int(rng() % 3));
      p.u[e] = pick(unit(rng) * 0.8f + 0.5f);
      p.v[e] = pick(unit(rng) * 0.8f + 0.5f);
    }
  }
  return mesh;
}

using testsupport::SubmitMeshReference;

// What a submission leaves behind: the list from a given start, and the pending corners.
struct Submitted {
  // A snapshot of the whole list, not just the new triangles, so writes beyond count or to the
  // per-triangle arrays also show up in the comparison.
  int count = 0;
  std::vector<RenderTriangle> slots;
  std::vector<int> textureId, lightmapId, wireframe;
  PendingCorners pending;
};

// Runs one submission on a list that starts with startCount triangles of a fixed filler and on
// pending corners that hold what an earlier caller left; returns what it left behind.
template <typename Submit>
Submitted RunSubmission(int startCount, Submit submit) {
  // Every slot gets the 0x5A byte pattern and every id array 77. Slots neither path writes then
  // compare equal, and any stray write differs from the filler.
  RenderTriangle filler;
  std::memset(static_cast<void*>(&filler), 0x5A, sizeof filler);
  for (int i = 0; i < MAX_TRIANGLES; ++i) {
    triangleList.slots[i] = filler;
    triangleList.textureId[i] = triangleList.lightmapId[i] = triangleList.wireframe[i] = 77;
  }
  triangleList.count = startCount;
  // Filling pendingCorners with 0x3C gives both paths the same non-default leftovers, including
  // padding bytes, so the later memcmp compares only what the submission itself changed.
  std::memset(static_cast<void*>(&pendingCorners), 0x3C, sizeof pendingCorners);
  pendingCorners.cornerCount = 1;  // a triangle begun by someone else: BeginTriangles drops it
  submit();
  Submitted r;
  r.count = triangleList.count;
  r.slots.assign(triangleList.slots.get(), triangleList.slots.get() + MAX_TRIANGLES);
  r.textureId.assign(triangleList.textureId.get(), triangleList.textureId.get() + MAX_TRIANGLES);
  r.lightmapId.assign(triangleList.lightmapId.get(), triangleList.lightmapId.get() + MAX_TRIANGLES);
  r.wireframe.assign(triangleList.wireframe.get(), triangleList.wireframe.get() + MAX_TRIANGLES);
  r.pending = pendingCorners;
  return r;
}

void ExpectSameSubmission(const Submitted& a, const Submitted& b, const std::string& what) {
  ASSERT_EQ(a.count, b.count) << what;
  // Byte comparison rather than operator==, so NaN corners, signed zeros and NaN payloads must
  // match exactly.
  EXPECT_EQ(std::memcmp(a.slots.data(), b.slots.data(), a.slots.size() * sizeof(RenderTriangle)), 0)
      << what;
  EXPECT_TRUE(a.textureId == b.textureId) << what;
  EXPECT_TRUE(a.lightmapId == b.lightmapId) << what;
  EXPECT_TRUE(a.wireframe == b.wireframe) << what;
  EXPECT_EQ(std::memcmp(&a.pending, &b.pending, sizeof(PendingCorners)), 0) << what;
}

TEST_F(TriangleListTest, SubmitMeshEqualsTheCornerCallsBitForBit) {
  const int texture = AddTexture(256, 256);
  const int oddTexture = AddTexture(64, 32);
  const int lightmap = AddTexture(128, 256);
  struct Case {
    const char* name;
    int texture, lightmap;
    bool envMap, envOnLightmap, wireframe, specials;
    int vertices, polygons;  // array sizes
    int startCount;
  };
  // Each case gives the bound ids, the capabilities, whether special values appear, the array
  // sizes and the list count before submission. MAX_TRIANGLES - 7 makes the mesh overflow mid-way,
  // and MAX_TRIANGLES starts it full.
  const Case cases[] = {
      {"textured", texture, -1, false, false, false, false, 40, 70, 0},
      {"lightmapped", texture, lightmap, false, false, true, false, 41, 70, 3},
      {"env-mapped texture", oddTexture, lightmap, true, false, false, false, 42, 70, 0},
      {"env-mapped lightmap", texture, lightmap, true, true, true, false, 43, 70, 0},
      {"nothing bound", -1, -1, true, false, false, false, 9, 20, 0},
      {"unknown ids", 200, 201, false, false, false, false, 9, 20, 0},
      {"special values", texture, lightmap, false, false, false, true, 300, 600, 0},
      {"special values, env", texture, lightmap, true, false, true, true, 301, 600, 0},
      {"special values, env lightmap", oddTexture, lightmap, true, true, false, true, 302, 600, 0},
      {"overflows the list", texture, lightmap, false, false, false, true, 30, 40, MAX_TRIANGLES - 7},
      {"list already full", texture, lightmap, false, false, false, false, 30, 40, MAX_TRIANGLES},
      {"no vertices", texture, -1, false, false, false, false, 0, 10, 0},
      {"no polygons", texture, -1, false, false, false, false, 10, 0, 0},
  };
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    for (int round = 0; round < 4; ++round) {
      const RandomMesh mesh = MakeRandomMesh(rng, c.vertices, c.polygons, c.specials);
      LoadIdentity();
      // Each round draws a new random orientation and a distance of 20 to 219 units, with a fresh
      // mesh, so both paths face the same varied transform.
      Rotate(float(rng() % 360), float(rng() % 360), float(rng() % 360));
      Translate(0, 0, -20.0f - float(rng() % 200));  // up to far enough to tilt the normals
      BindTexture(c.texture);
      BindLightmap(c.lightmap);
      c.envMap ? EnableCap(CAP_ENV_MAP) : DisableCap(CAP_ENV_MAP);
      c.envOnLightmap ? EnableCap(CAP_ENV_MAP_LIGHTMAP) : DisableCap(CAP_ENV_MAP_LIGHTMAP);
      c.wireframe ? EnableCap(CAP_WIREFRAME) : DisableCap(CAP_WIREFRAME);
      const Submitted byCorners =
          RunSubmission(c.startCount, [&] { SubmitMeshReference(mesh.vertices, mesh.polygons); });
      const Submitted byMesh =
          RunSubmission(c.startCount, [&] { SubmitMesh(mesh.vertices, mesh.polygons); });
      ExpectSameSubmission(byCorners, byMesh, std::string(c.name) + " round " + std::to_string(round));
      // Guards against a vacuous pass: where triangles could be made, at least one must have been
      // made.
      if (c.startCount < MAX_TRIANGLES && c.polygons > 0 && c.vertices > 0) {
        EXPECT_GT(byMesh.count, c.startCount) << c.name;  // the comparison saw triangles
      }
    }
  }
}

// Without a render target nothing could be drawn: no triangle is made, but the corners left
// pending are those the drawn batch leaves, which the next corner calls inherit.
TEST_F(TriangleListTest, SubmitMeshWithoutATargetMakesNoTrianglesAndLeavesTheSamePendingCorners) {
  std::mt19937 rng(5);
  const RandomMesh mesh = MakeRandomMesh(rng, 40, 70, false);
  const Submitted drawn = RunSubmission(3, [&] { SubmitMesh(mesh.vertices, mesh.polygons); });
  // An empty Image stands for no render target; the real target is put back so TearDown and later
  // tests see it.
  const Image target = render.renderTarget;
  render.renderTarget = Image{};
  const Submitted undrawn = RunSubmission(3, [&] { SubmitMesh(mesh.vertices, mesh.polygons); });
  render.renderTarget = target;
  EXPECT_GT(drawn.count, 3);
  EXPECT_EQ(undrawn.count, 3);
  EXPECT_EQ(std::memcmp(&drawn.pending, &undrawn.pending, sizeof(PendingCorners)), 0);
}

// A mesh submitted with counts that name fewer vertices than its triangles use: only what the
// span holds is read, and the pending corners of the last submitted triangle stay for the next
// caller, as the sprites rely on.
TEST_F(TriangleListTest, SubmitMeshReadsOnlyItsSpansAndLeavesTheLastCornersPending) {
  std::mt19937 rng(3);
  const RandomMesh mesh = MakeRandomMesh(rng, 12, 30, false);
  // The span names only the first six of twelve vertices, so polygons that index beyond it must be
  // skipped by both paths.
  const std::span<const MeshVertex> fewer(mesh.vertices.data(), 6);
  const Submitted byCorners = RunSubmission(0, [&] {
    SubmitMeshReference(fewer, mesh.polygons);
    SubmitVertex(1, 2, 30);
    SubmitVertex(2, 2, 30);
  });
  const Submitted byMesh = RunSubmission(0, [&] {
    SubmitMesh(fewer, mesh.polygons);
    SubmitVertex(1, 2, 30);
    SubmitVertex(2, 2, 30);
  });
  ExpectSameSubmission(byCorners, byMesh, "six vertices");
  EXPECT_EQ(byMesh.pending.cornerCount, 2);
  // These meshes have no specials, so indices are never negative and a polygon is made exactly
  // when all three indices are below 6.
  int inside = 0;
  for (const MeshPolygon& p : mesh.polygons) {
    inside += p.index[0] < 6 && p.index[1] < 6 && p.index[2] < 6 ? 1 : 0;
  }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(byMesh.count, inside);
}

// The frames drawn from both lists are the same, lightmaps and environment maps included.
TEST_F(TriangleListTest, SubmitMeshDrawsTheSameFrame) {
  // Restarting the renderer after a fresh FrameBufferInit lets it take its target from the new
  // frame buffer before anything is drawn.
  RendererShutdown();
  FrameBufferInit();  // the renderer takes its target from the frame buffer
  RendererInit();
  std::vector<uint32_t> pixels(256 * 256);
  // A multiplicative hash gives each texel a distinct-looking colour with full alpha, so a wrong
  // texel lookup changes the frame.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  const int texture = CreateTexture(256, 256, 4, pixels.data());
  // The lightmap reuses those pixels, keeping only their low six bits per channel on top of mid
  // grey, so the shading varies without going dark.
  for (uint32_t& p : pixels) p = 0xFF808080u | (p & 0x3F3F3F);
  const int lightmap = CreateTexture(256, 256, 4, pixels.data());
  EnableCap(CAP_TEXTURE);
  std::mt19937 rng(8);
  for (bool env : {false, true}) {
    const RandomMesh mesh = MakeRandomMesh(rng, 200, 400, true);
    LoadIdentity();
    Rotate(30, 40, 50);
    Translate(0, 0, -25);
    BindTexture(texture);
    BindLightmap(lightmap);
    env ? EnableCap(CAP_ENV_MAP) : DisableCap(CAP_ENV_MAP);
    EnableCap(CAP_WIREFRAME);
    std::vector<uint32_t> frames[2];
    // Both paths clear, open a frame, submit and flush identically, so any difference in the
    // copied frames comes from the submission alone.
    for (int path = 0; path < 2; ++path) {
      FrameBufferClear();
      BeginFrame();
      if (path == 0) {
        SubmitMeshReference(mesh.vertices, mesh.polygons);
      } else {
        SubmitMesh(mesh.vertices, mesh.polygons);
      }
      FlushFrame();
      frames[path].assign(FrameBuffer.pixels, FrameBuffer.pixels + WIDTH * HEIGHT);
    }
    int painted = 0;
    // Counts non-black pixels of the reference frame so the equality check cannot pass on two
    // empty frames.
    for (uint32_t pixel : frames[0]) painted += pixel != 0 ? 1 : 0;
    EXPECT_GT(painted, 1000) << env;
    EXPECT_TRUE(frames[0] == frames[1]) << env;
  }
  FrameBufferRelease();
}

}  // namespace
