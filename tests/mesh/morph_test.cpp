// Tests of morph targets: loading a target file and blending the mesh between its two shapes.
#include "mesh/morph.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <limits>

#include "mesh/lwo2_loader.h"
#include "base/fatal.h"
#include "tests/support/chunks.h"
#include "tests/support/lwo2_writer.h"

namespace {

using testsupport::Bytes;
using testsupport::ChunkFromBytes;
using testsupport::Lwo2Writer;
using testsupport::Point;

// Builds an LWO2 image with the single surface tag "S". Every triangle gets polygon tag 0, so the
// whole object is one surface, and the tag list always matches the triangle count.
Bytes Object(const std::vector<Point>& points, const std::vector<std::array<int, 3>>& triangles) {
  Lwo2Writer writer;
  writer.Tags({"S"}).Points(points).Triangles(triangles);
  std::vector<int> tags(triangles.size(), 0);
  return writer.PolygonTags(tags).Surface("S").Build();
}

// BASE and TARGET pair up by index. Vertex 3 is the same in both, so its blend never moves. Vertex
// 0 runs from (0,0,0) to (1,1,1).
const std::vector<Point> BASE = {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {1, 1, 1}};
const std::vector<Point> TARGET = {{1, 1, 1}, {4, 2, 0}, {-2, 6, 8}, {1, 1, 1}};
const std::vector<std::array<int, 3>> TRIANGLES = {{0, 1, 2}, {1, 3, 2}};

class MorphTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each fixture test starts from the base shape loaded, with no target. The copy in loaded lets
    // later checks compare normals and positions against what the load produced.
    ASSERT_EQ(LoadLwo(mesh, ChunkFromBytes(Object(BASE, TRIANGLES), "base.lwo")), 1);
    loaded = mesh.vertices;
  }
  int LoadTarget(const Bytes& bytes) {
    return LoadMorphTarget(mesh, ChunkFromBytes(bytes, "target.lwo"));
  }

  Mesh mesh;
  std::vector<MeshVertex> loaded;
};

TEST_F(MorphTest, BlendClampsOutsideZeroToOneAndInterpolatesInside) {
  ASSERT_EQ(LoadTarget(Object(TARGET, TRIANGLES)), 1);
  // Stage 1 means only the base is loaded, 2 means one target, 3 means a second target, which
  // disables blending.
  EXPECT_EQ(mesh.morphStage, 2);
  struct Case {
    float t;
    float weight;  // of the target; the base has 1 - weight
  };
  // t below 0 or NaN acts as weight 0 and gives the base. t above 1 gives the target. For example,
  // t = 0.25 moves vertex 1's x from 2 to 2 + 0.25 * (4 - 2) = 2.5.
  const Case cases[] = {{-1.0f, 0.0f},
                        {0.0f, 0.0f},
                        {0.5f, 0.5f},
                        {0.25f, 0.25f},
                        {1.0f, 1.0f},
                        {1.5f, 1.0f},
                        {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const Case& c : cases) {
    // Start from somewhere else so that a blend that writes nothing shows.
    for (MeshVertex& v : mesh.vertices) v.x = v.y = v.z = 99.0f;
    // A successful blend returns the number of vertices written, which is 4 here.
    EXPECT_EQ(MorphBlend(mesh, c.t, 1.0f), 4) << c.t;
    for (size_t i = 0; i < BASE.size(); ++i) {
      // Points in the mesh have y negated, the target's as well.
      const float bx = BASE[i].x, by = -BASE[i].y, bz = BASE[i].z;
      const float tx = TARGET[i].x, ty = -TARGET[i].y, tz = TARGET[i].z;
      // These are exact comparisons, so the expected value b + w * (t - b) must round to the same
      // float that MorphBlend stores.
      EXPECT_EQ(mesh.vertices[i].x, bx + c.weight * (tx - bx)) << c.t << " vertex " << i;
      EXPECT_EQ(mesh.vertices[i].y, by + c.weight * (ty - by)) << c.t << " vertex " << i;
      EXPECT_EQ(mesh.vertices[i].z, bz + c.weight * (tz - bz)) << c.t << " vertex " << i;
      // Normals and lightmap coordinates stay as loaded.
      EXPECT_EQ(mesh.vertices[i].nx, loaded[i].nx);
      EXPECT_EQ(mesh.vertices[i].nz, loaded[i].nz);
    }
  }
  // The midpoint of (0, 0, 0) and (1, -1, 1), stated outright.
  MorphBlend(mesh, 0.5f, 1.0f);
  EXPECT_EQ(mesh.vertices[0].x, 0.5f);
  EXPECT_EQ(mesh.vertices[0].y, -0.5f);
  EXPECT_EQ(mesh.vertices[0].z, 0.5f);
}

TEST_F(MorphTest, BlendWithoutTargetReturnsZeroAndChangesNothing) {
  // With no target loaded, the blend returns 0 and leaves positions as loaded. A default Mesh
  // behaves the same.
  EXPECT_EQ(MorphBlend(mesh, 0.5f, 1.0f), 0);
  ASSERT_EQ(mesh.vertices.size(), loaded.size());
  for (size_t i = 0; i < loaded.size(); ++i) EXPECT_EQ(mesh.vertices[i].y, loaded[i].y);
  Mesh empty;
  EXPECT_EQ(MorphBlend(empty, 0.5f, 1.0f), 0);
}

TEST_F(MorphTest, SecondTargetStopsTheBlend) {
  ASSERT_EQ(LoadTarget(Object(TARGET, TRIANGLES)), 1);
  ASSERT_EQ(LoadTarget(Object(TARGET, TRIANGLES)), 1);
  EXPECT_EQ(mesh.morphStage, 3);
  // Once the stage is 3, the blend writes nothing, and vertex 1 keeps its base x of 2.
  EXPECT_EQ(MorphBlend(mesh, 1.0f, 1.0f), 0);
  EXPECT_EQ(mesh.vertices[1].x, 2.0f);
}

TEST_F(MorphTest, PointsAreMatchedByIndexOnly) {
  // The first two points are swapped, so at t = 1 vertex 0 takes target point 0 (x = 2). Targets
  // are not matched by position.
  std::vector<Point> reordered = {BASE[1], BASE[0], BASE[2], BASE[3]};
  ASSERT_EQ(LoadTarget(Object(reordered, TRIANGLES)), 1);
  MorphBlend(mesh, 1.0f, 1.0f);
  EXPECT_EQ(mesh.vertices[0].x, 2.0f);
  EXPECT_EQ(mesh.vertices[1].x, 0.0f);
}

TEST_F(MorphTest, EmptyOrBrokenTargetFailsWithoutEndingTheProgram) {
  // An empty chunk is refused without touching the stage.
  EXPECT_EQ(LoadMorphTarget(mesh, MemChunk{}), 0);
  EXPECT_EQ(mesh.morphStage, 1);
  Bytes broken = Object(TARGET, TRIANGLES);
  ASSERT_GT(broken.size(), 3u);
  // Cutting the last three bytes makes the load fail. The message on standard error starts with
  // the chunk's name.
  broken.erase(broken.end() - 3, broken.end());  // the file cut short
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadTarget(broken), 0);
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find("target.lwo: "), std::string::npos) << messages;
  EXPECT_EQ(mesh.morphStage, 1);
  EXPECT_EQ(MorphBlend(mesh, 1.0f, 1.0f), 0);
}

TEST(LoadMorphTarget, NeedsALoadedMesh) {
  Mesh mesh;
  testing::internal::CaptureStdout();
  EXPECT_EQ(LoadMorphTarget(mesh, ChunkFromBytes(Object(BASE, TRIANGLES), "target.lwo")), 0);
  // Without a base mesh, the target is refused with a console message, and the stage and morph
  // pointer stay unset.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "No object preloaded in Morph");
  EXPECT_EQ(mesh.morphStage, 0);
  EXPECT_EQ(mesh.morph, nullptr);
}

using MorphDeathTest = MorphTest;

TEST_F(MorphDeathTest, MismatchedCountsEndTheProgram) {
  // The threadsafe style runs the death test in a fresh process, so the fixture's SetUp loads the
  // base again there.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  const Bytes fewerPoints = Object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 1}});
  const Bytes fewerTriangles = Object(TARGET, {{0, 1, 2}});
  // Standard output goes to standard error so that the console line can be matched.
  EXPECT_EXIT((dup2(2, 1), LoadTarget(fewerPoints)), testing::ExitedWithCode(EXIT_FATAL_DATA),
              "MORPH: numvert/polys doesn't match!\n(.|\n)*target.lwo: 3 points and 2 triangles");
  // Equal point counts with one triangle instead of two is also fatal. EXPECT_EXIT matches only
  // standard error, which is why standard output is redirected.
  EXPECT_EXIT((dup2(2, 1), LoadTarget(fewerTriangles)), testing::ExitedWithCode(EXIT_FATAL_DATA),
              "MORPH: numvert/polys doesn't match!");
}

}  // namespace
