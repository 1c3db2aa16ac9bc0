// Tests of the LWO2 loader on small objects written by the tests, sound and malformed.
#include "mesh/lwo2_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "tests/support/chunks.h"
#include "tests/support/lwo2_writer.h"
#include "tests/support/scoped_env.h"

namespace {

using testsupport::Bytes;
using testsupport::ChunkFromBytes;
using testsupport::Lwo2Writer;
using testsupport::Point;
using testsupport::Square;
using testsupport::UvEntry;

// Loads `bytes` as a file named `name`; what went to standard error lands in `messages`.
int Load(Mesh& mesh, const Bytes& bytes, std::string* messages = nullptr,
         const std::string& name = "objects/thing.lwo") {
  // Capture starts and ends inside one helper, so every LoadLwo call is paired with exactly one
  // GetCapturedStderr, even when the caller ignores the messages.
  testing::internal::CaptureStderr();
  // The name given to ChunkFromBytes is the one the loader's messages report, and several tests
  // search for it.
  const int result = LoadLwo(mesh, ChunkFromBytes(bytes, name));
  const std::string captured = testing::internal::GetCapturedStderr();
  if (messages != nullptr) *messages = captured;
  return result;
}

// A failed load must leave the mesh as it was constructed: no counts, no morph stage and no vertex
// or polygon storage.
void ExpectUntouched(const Mesh& mesh) {
  EXPECT_EQ(mesh.vertexCount, 0);
  EXPECT_EQ(mesh.polygonCount, 0);
  EXPECT_EQ(mesh.surfaceCount, 0);
  EXPECT_EQ(mesh.morphStage, 0);
  EXPECT_TRUE(mesh.vertices.empty());
  EXPECT_TRUE(mesh.polygons.empty());
}

TEST(LoadLwo, SquareLoadsWithNegatedYFlippedVAndItsSurface) {
  Mesh mesh;
  std::string messages;
  // The captured messages are shown only if the load fails.
  ASSERT_EQ(Load(mesh, Square().Build(), &messages), 1) << messages;
  EXPECT_EQ(mesh.vertexCount, 4);
  EXPECT_EQ(mesh.polygonCount, 2);
  EXPECT_EQ(mesh.surfaceCount, 1);
  // morphStage reads 1 after a successful load, while ExpectUntouched requires 0 after a failure.
  EXPECT_EQ(mesh.morphStage, 1);
  ASSERT_EQ(mesh.vertices.size(), 4u);
  EXPECT_EQ(mesh.vertices[2].x, 1.0f);
  EXPECT_EQ(mesh.vertices[2].y, -1.0f);
  // The two triangles keep the index order that Square wrote.
  const int16_t expected[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (int p = 0; p < 2; ++p) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(mesh.polygons[p].index[c], expected[p][c]);
  }
  // Corner 1 of polygon 1 is vertex 2, stored with (u, v) = (1, 1): v = 1 - 1.
  EXPECT_EQ(mesh.polygons[1].u[1], 1.0f);
  EXPECT_EQ(mesh.polygons[1].v[1], 0.0f);
  EXPECT_EQ(mesh.polygons[1].v[2], 0.0f);  // vertex 3, file v 1
  EXPECT_EQ(mesh.polygons[0].v[0], 1.0f);  // vertex 0, file v 0
  // Both polygons carry tag 0, so both land in the single surface, in file order.
  ASSERT_EQ(mesh.surfacePolygonCount[0], 2);
  EXPECT_EQ(mesh.surfacePolygons[0], (std::vector<int>{0, 1}));
  EXPECT_STREQ(mesh.surfaceImage[0], "Wall.png");
  // No map carries the Lightmap name, so no lightmap is attached.
  EXPECT_EQ(mesh.lightmap, nullptr);
  EXPECT_EQ(messages, "");
}

TEST(LoadLwo, PointAndUvEntryAreConvertedExactly) {
  // The values are exact in float, so any conversion error fails the equality checks. A y of 2
  // comes back as -2, a file v of 0.75 becomes 0.25, and a file v of 0 becomes 1.
  Lwo2Writer writer;
  writer.Tags({"S"})
      .Points({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}})
      .UvMap("uv", {{0, 0.25f, 0.75f}, {1, 0.5f, 0.5f}, {2, 1, 0}})
      .Triangles({{0, 1, 2}})
      .PolygonTags({0})
      .Surface("S", "uv");
  Mesh mesh;
  ASSERT_EQ(Load(mesh, writer.Build()), 1);
  EXPECT_EQ(mesh.vertices[0].x, 1.0f);
  EXPECT_EQ(mesh.vertices[0].y, -2.0f);
  EXPECT_EQ(mesh.vertices[0].z, 3.0f);
  EXPECT_EQ(mesh.polygons[0].u[0], 0.25f);
  EXPECT_EQ(mesh.polygons[0].v[0], 0.25f);
  EXPECT_EQ(mesh.polygons[0].v[2], 1.0f);
}

TEST(LoadLwo, TagsNamingTheSecondSurfaceLeaveTheFirstEmpty) {
  Lwo2Writer two;
  two.Tags({"Floor", "Wall"})
      .Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})
      .Triangles({{0, 1, 2}, {0, 2, 3}, {1, 2, 3}})
      .PolygonTags({1, 1, 1})
      .Surface("Floor")
      .Surface("Wall");
  Mesh mesh;
  // Surfaces are numbered by their order in the file: Floor is 0 and Wall is 1. Every polygon has
  // tag 1, which is Wall, so surface 0 stays empty but still counts.
  ASSERT_EQ(Load(mesh, two.Build()), 1);
  EXPECT_EQ(mesh.surfaceCount, 2);
  EXPECT_EQ(mesh.surfacePolygonCount[0], 0);
  EXPECT_TRUE(mesh.surfacePolygons[0].empty());
  EXPECT_EQ(mesh.surfacePolygonCount[1], 3);
  EXPECT_EQ(mesh.surfacePolygons[1], (std::vector<int>{0, 1, 2}));
}

TEST(LoadLwo, PolygonTagsResolveThroughTagsToSurfacesByName) {
  // Tag bytes 00 03 name the fourth tag. Surfaces are listed in another order than the tags, a
  // tag with no surface and a tag past the list put their polygons in no surface, and polygons
  // past the end of the tag array are in none either.
  Lwo2Writer writer;
  // Surface 0 is D and surface 1 is A. Polygon 0 has tag 3 (D) and goes to surface 0, and polygon
  // 1 has tag 0 (A) and goes to surface 1. Polygon 2 has tag 2 (C), which has no surface, and
  // polygon 3 goes to D again. Polygon 4's tag 9 is past the list and polygon 5 has no entry,
  // hence {0, 3} and {1}.
  writer.Tags({"A", "B", "C", "D"})
      .Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})
      .Triangles({{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}})
      .PolygonTags({3, 0, 2, 3, 9})
      .Surface("D")
      .Surface("A");
  const Bytes bytes = writer.Build();
  const Bytes tagEntry = {0x00, 0x00, 0x00, 0x03};  // polygon 0, tag 3
  // Confirms that the writer emitted polygon 0's entry with tag 3, so the resolution traced above
  // really comes from that entry.
  ASSERT_NE(std::search(bytes.begin(), bytes.end(), tagEntry.begin(), tagEntry.end()), bytes.end());
  Mesh mesh;
  ASSERT_EQ(Load(mesh, bytes), 1);
  EXPECT_EQ(mesh.surfacePolygons[0], (std::vector<int>{0, 3}));
  EXPECT_EQ(mesh.surfacePolygons[1], (std::vector<int>{1}));
  EXPECT_EQ(mesh.surfacePolygonCount[0], 2);
  EXPECT_EQ(mesh.surfacePolygonCount[1], 1);
}

TEST(LoadLwo, CornersLookUpTheirVertexInTheSurfaceMap) {
  // Vertex 1 has no entry: its corner takes entry 0 (which belongs to vertex 2). Vertex 0 has two
  // entries: the first counts.
  Lwo2Writer writer;
  writer.Tags({"S"})
      .Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})
      .UvMap("uv", {{2, 0.5f, 0.25f}, {0, 0.125f, 0.5f}, {0, 0.75f, 0.75f}})
      .Triangles({{0, 1, 2}, {2, 0, 1}})
      .PolygonTags({0, 0})
      .Surface("S", "uv");
  Mesh mesh;
  ASSERT_EQ(Load(mesh, writer.Build()), 1);
  struct Corner {
    int polygon, corner;
    float u, v;
  };
  // Polygon 0's corner 0 is vertex 0, whose first entry gives (0.125, 0.5), and v = 1 - 0.5.
  // Corners on vertex 1 fall back to entry 0, (0.5, 0.25), which gives v = 0.75, the same as
  // vertex 2's own entry.
  const Corner corners[] = {
      {0, 0, 0.125f, 0.5f}, {0, 1, 0.5f, 0.75f},  {0, 2, 0.5f, 0.75f},
      {1, 0, 0.5f, 0.75f},  {1, 1, 0.125f, 0.5f}, {1, 2, 0.5f, 0.75f},
  };
  for (const Corner& c : corners) {
    EXPECT_EQ(mesh.polygons[c.polygon].u[c.corner], c.u) << c.polygon << "/" << c.corner;
    EXPECT_EQ(mesh.polygons[c.polygon].v[c.corner], c.v) << c.polygon << "/" << c.corner;
  }
}

TEST(LoadLwo, SurfaceWithUnknownUvMapOrNoTagKeepsZeroCoordinates) {
  // Map names compare case-sensitively: "UV" does not find "uv".
  Lwo2Writer writer;
  // Surface 0 is S, which names a map UV that does not exist, and surface 1 is Other, which no tag
  // names.
  writer.Tags({"S", "T"})
      .Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})
      .UvMap("uv", {{0, 0.5f, 0.5f}, {1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}})
      .Triangles({{0, 1, 2}, {0, 1, 2}})
      .PolygonTags({0, 1})
      .Surface("S", "UV")
      .Surface("Other", "uv");  // tag T names no surface: polygon 1 is in none
  Mesh mesh;
  ASSERT_EQ(Load(mesh, writer.Build()), 1);
  for (int p = 0; p < 2; ++p) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(mesh.polygons[p].u[c], 0.0f);
      EXPECT_EQ(mesh.polygons[p].v[c], 0.0f);
    }
  }
  // Polygon 0 still counts in surface S although its coordinates stay zero; Other gets no
  // polygons.
  EXPECT_EQ(mesh.surfacePolygonCount[0], 1);
  EXPECT_EQ(mesh.surfacePolygonCount[1], 0);
}

TEST(LoadLwo, LightmapMapsFeedLightmapCoordinatesLaterOverwriting) {
  Lwo2Writer writer;
  writer.Tags({"S"})
      .Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})
      .UvMap("Lightmap", {{0, 0.25f, 0.25f}, {1, 0.5f, 0.5f}})
      .UvMap("LightmapB", {{1, 0.75f, 0.125f}, {2, 0.125f, 1.0f}})
      .UvMap("lightmap", {{3, 0.5f, 0.5f}})  // other case: not a lightmap
      .UvMap("Lightma", {{3, 0.5f, 0.5f}})   // too short
      .Triangles({{0, 1, 2}, {0, 2, 3}})
      .PolygonTags({0, 0})
      .Surface("S", "Lightmap");
  Mesh mesh;
  // The surface's texture coordinates use the Lightmap map's own entry for vertex 1, 0.5, not the
  // 0.75 that LightmapB writes into the lightmap coordinates.
  ASSERT_EQ(Load(mesh, writer.Build()), 1);
  struct Expected {
    float lu, lv;
  };
  // With lv = 1 - v, vertex 0 has only Lightmap and gets (0.25, 0.75). Vertex 1's Lightmap (0.5,
  // 0.5) is overwritten by LightmapB (0.75, 0.125), giving lv 0.875. Vertex 2 has only LightmapB
  // and gets (0.125, 1 - 1). Vertex 3 appears only in maps that do not count and keeps (0, 0).
  const Expected expected[] = {{0.25f, 0.75f}, {0.75f, 0.875f}, {0.125f, 0.0f}, {0.0f, 0.0f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(mesh.vertices[i].lu, expected[i].lu) << i;
    EXPECT_EQ(mesh.vertices[i].lv, expected[i].lv) << i;
  }
  // A lightmap map may also serve as a surface's texture map.
  EXPECT_EQ(mesh.polygons[0].u[1], 0.5f);
}

TEST(LoadLwo, SurfaceImageIsTheClipPathAfterItsLastSlash) {
  struct Case {
    const char* path;
    int clipIndex;
    const char* image;
  };
  // The expected name is the path after its last slash. It is empty when the path ends in a slash
  // or when no clip carries the surface's image index 7, and the last case is the longest name the
  // loader accepts.
  const Case cases[] = {
      {"Images/Wall.png", 7, "Wall.png"},
      {"Wall.png", 7, "Wall.png"},
      {"a/b/c/Floor.png", 7, "Floor.png"},
      {"dir/", 7, ""},
      {"Images/Wall.png", 8, ""},                           // no clip with the surface's index
      {"x/0123456789012345678", 7, "0123456789012345678"},  // 19 characters fit
  };
  for (const Case& c : cases) {
    Lwo2Writer writer;
    writer.Tags({"S"})
        .Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})
        .Triangles({{0, 1, 2}})
        .PolygonTags({0})
        .Clip(3, "elsewhere/Other.png")
        .Clip(c.clipIndex, c.path)
        .Surface("S", "", 7);
    Mesh mesh;
    ASSERT_EQ(Load(mesh, writer.Build()), 1) << c.path;
    EXPECT_STREQ(mesh.surfaceImage[0], c.image) << c.path;
  }
}

TEST(LoadLwo, CoLocatedVerticesShareTheirSmoothNormal) {
  // Two triangles meeting at a right angle along the y axis, each with its own copies of the
  // two shared points (as a UV seam splits them).
  Lwo2Writer writer;
  writer.Tags({"S"})
      .Points({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}})
      .UvMap("uv", {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 0.5f, 0}, {4, 0.5f, 1}, {5, 1, 1}})
      .Triangles({{0, 1, 2}, {3, 4, 5}})
      .PolygonTags({0, 0})
      .Surface("S", "uv");
  Mesh mesh;
  ASSERT_EQ(Load(mesh, writer.Build()), 1);
  // With y negated: (P0 - P1) x (P1 - P2) = (0, 1, 0) x (-1, -1, 0) = (0, 0, 1) and
  // (0, 1, 0) x (0, -1, -1) = (-1, 0, 0).
  const float face[2][3] = {{0, 0, 1}, {-1, 0, 0}};
  for (int p = 0; p < 2; ++p) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(mesh.polygons[p].faceNormal[k], face[p][k]);
  }
  // Vertices 0 and 3 share a position, as do 1 and 4, so each averages both face normals: (0, 0,
  // 1) plus (-1, 0, 0), normalised, gives (-h, 0, h). Vertex 2 lies only in face 0 and vertex 5
  // only in face 1, so they keep those faces' normals.
  const float h = std::sqrt(0.5f);
  const float normals[6][3] = {{-h, 0, h}, {-h, 0, h}, {0, 0, 1},
                               {-h, 0, h}, {-h, 0, h}, {-1, 0, 0}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(mesh.vertices[i].nx, normals[i][0]) << i;
    EXPECT_FLOAT_EQ(mesh.vertices[i].ny, normals[i][1]) << i;
    EXPECT_FLOAT_EQ(mesh.vertices[i].nz, normals[i][2]) << i;
  }
  // The co-located copies share normals but keep their own texture coordinates: u 0 for vertex 0
  // and 0.5 for vertex 3.
  EXPECT_NE(mesh.polygons[0].u[0], mesh.polygons[1].u[0]);
}

TEST(LoadLwo, WrongFormTypeShowsItsMessageAndFails) {
  // An older LWO form type and a non-object IFF type are both refused with the same message, which
  // also names the file.
  for (const char* type : {"LWOB", "ILBM"}) {
    Mesh mesh;
    std::string messages;
    EXPECT_EQ(Load(mesh, Square().Build(type), &messages, "objects/old.lwo"), 0);
    EXPECT_NE(messages.find("Whassuuup??: Wrong File Format!"), std::string::npos) << messages;
    EXPECT_NE(messages.find("objects/old.lwo"), std::string::npos) << messages;
    ExpectUntouched(mesh);
  }
}

TEST(LoadLwo, NonTrianglePolygonShowsItsMessageAndFails) {
  // The shapes are a quad, a two-corner polygon after a good triangle, and a one-corner polygon
  // after two good triangles. A bad polygon anywhere fails the whole load and leaves no partial
  // mesh.
  const std::vector<std::vector<int>> shapes[] = {
      {{0, 1, 2, 3}},
      {{0, 1, 2}, {0, 1}},
      {{0, 1, 2}, {0, 1, 2}, {2}},
  };
  for (const auto& polygons : shapes) {
    Lwo2Writer writer;
    writer.Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}).Add(testsupport::PolygonsChunk(polygons));
    Mesh mesh;
    std::string messages;
    EXPECT_EQ(Load(mesh, writer.Build(), &messages, "quad.lwo"), 0);
    EXPECT_NE(messages.find("WASSSUUUPPP!!!: Yo.. Check Geometry! [3verts x poly]"),
              std::string::npos)
        << messages;
    EXPECT_NE(messages.find("quad.lwo"), std::string::npos);
    ExpectUntouched(mesh);
  }
}

TEST(LoadLwo, EmptyChunkOrObjectWithoutTrianglesFails) {
  Mesh mesh;
  std::string messages;
  // A default MemChunk holds no bytes; it goes straight to LoadLwo, so nothing is captured from
  // standard error here.
  EXPECT_EQ(LoadLwo(mesh, MemChunk{}), 0);
  Lwo2Writer pointsOnly;
  pointsOnly.Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  EXPECT_EQ(Load(mesh, pointsOnly.Build(), &messages), 0);
  // Polygons of other types than FACE are skipped.
  Lwo2Writer patches;
  patches.Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}).Add(testsupport::PolygonsChunk({{0, 1, 2}}, "PTCH"));
  EXPECT_EQ(Load(mesh, patches.Build(), &messages), 0);
  // The same mesh went through all three failed loads and must still be untouched after the last.
  ExpectUntouched(mesh);
}

TEST(LoadLwo, LaterLayersAddToTheCountsOnly) {
  // Positions and triangles come from the first layer; a second FACE chunk of a layer is skipped.
  Lwo2Writer writer;
  writer.Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})
      .Triangles({{0, 1, 2}})
      .Triangles({{2, 1, 0}})
      .Points({{5, 5, 5}, {6, 5, 5}, {6, 6, 5}, {5, 6, 5}})
      .Triangles({{0, 1, 2}, {0, 2, 3}});
  Mesh mesh;
  ASSERT_EQ(Load(mesh, writer.Build()), 1);
  // The 3 points of the first layer plus the 4 of the second make 7, and 1 + 2 triangles make 3;
  // the extra FACE chunk counts nowhere.
  EXPECT_EQ(mesh.vertexCount, 7);
  EXPECT_EQ(mesh.polygonCount, 3);
  // Index 2 rather than 0 shows that the second FACE chunk of the first layer did not replace the
  // first.
  EXPECT_EQ(mesh.polygons[0].index[2], 2);
  // Vertex 3 would sit at (5, 5, 5) if later layers' points were stored; it stays at zero, and so
  // do the indices of the later triangle.
  EXPECT_EQ(mesh.vertices[3].x, 0.0f);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(mesh.polygons[1].index[c], 0);
}

TEST(LoadLwo, SkipsUnknownZeroLengthAndNestedChunks) {
  // A nested FORM is not entered: its points do not count.
  Bytes nested = testsupport::Form({testsupport::PointsChunk({{9, 9, 9}})});
  Lwo2Writer writer;
  writer.Add(testsupport::Chunk("BBOX", {}))
      .Add(testsupport::Chunk("DESC", {}))
      .Add(nested)
      .Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})
      .Add(testsupport::Chunk("XXXX", Bytes(17, 0xAB)))
      .Add(testsupport::Chunk("VMAD", {}))
      .Triangles({{0, 1, 2}});
  Mesh mesh;
  ASSERT_EQ(Load(mesh, writer.Build()), 1);
  // The count is 3, not 4: the nested FORM's single point is not counted, and the unknown, empty
  // and 17-byte chunks are stepped over without upsetting the walk through the chunks.
  EXPECT_EQ(mesh.vertexCount, 3);
}

TEST(LoadLwo, DebugLinesAppearOnlyWhenAskedFor) {
  Lwo2Writer writer;
  writer.Tags({"S"})
      .Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})
      .UvMap("uv", {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}})
      .Add(testsupport::WeightMapChunk("weight", {{0, 1.0f}, {2, 0.5f}}))
      .Triangles({{0, 1, 2}})
      .PolygonTags({0})
      .Surface("S", "uv");
  const Bytes bytes = writer.Build();
  Mesh quiet;
  std::string messages;
  // The variable is cleared first so that the quiet run does not depend on the surrounding
  // environment.
  testsupport::ScopedEnv debug("QVDEMO_DEBUG", nullptr);
  ASSERT_EQ(Load(quiet, bytes, &messages), 1);
  EXPECT_EQ(messages, "");
  debug.Set("1");
  Mesh loud;
  const int result = Load(loud, bytes, &messages);
  // Debug output is switched off right after the loud load, before any assertion can end the test.
  debug.Set(nullptr);
  ASSERT_EQ(result, 1);
  // UVs: 3 entries of 10 bytes with dimension 2; weights: 2 entries of 6 bytes, dimension 1.
  EXPECT_NE(messages.find("Mesh: 1\tUVs:3/3\n"), std::string::npos) << messages;
  EXPECT_NE(messages.find("Mesh: 1\tWs:2/2\n"), std::string::npos) << messages;
  EXPECT_NE(messages.find("PTags: 4 - 1\n"), std::string::npos) << messages;
}

// --- Malformed files ---------------------------------------------------------------------------

// A sound triangle file whose chunk list a case can change before it is wrapped in a FORM.
std::vector<Bytes> TriangleChunks() {
  // The chunk order fixes the indices that Replacing uses: 0 TAGS, 1 PNTS, 2 VMAP, 3 POLS, 4 PTAG,
  // 5 CLIP, 6 SURF. The surface refers to map uv and clip 1.
  return {testsupport::TagsChunk({"S"}),
          testsupport::PointsChunk({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}),
          testsupport::UvMapChunk("uv", {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}}),
          testsupport::PolygonsChunk({{0, 1, 2}}),
          testsupport::PolygonTagsChunk({0}),
          testsupport::ClipChunk(1, "Images/T.png"),
          testsupport::SurfaceChunk("S", "uv", 1)};
}

// Writes a big-endian 32-bit value, most significant byte first: 0x01020304 becomes 01 02 03 04 at
// positions at to at + 3.
void SetBe32(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

Bytes WithFormLength(uint32_t length) {
  Bytes bytes = testsupport::Form(TriangleChunks());
  // Offset 4 is the FORM length, right after its four-byte id.
  SetBe32(bytes, 4, length);
  return bytes;
}

Bytes Replacing(size_t which, Bytes chunk) {
  std::vector<Bytes> chunks = TriangleChunks();
  chunks[which] = std::move(chunk);
  return testsupport::Form(chunks);
}

Bytes Appending(Bytes chunk) {
  std::vector<Bytes> chunks = TriangleChunks();
  chunks.push_back(std::move(chunk));
  return testsupport::Form(chunks);
}

// The points are distinct along x and only one triangle is written, so the point count is the only
// thing that can fail.
Bytes ManyPoints(int count) {
  std::vector<Point> points(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) points[size_t(i)] = {float(i), 0, 0};
  return testsupport::Form({testsupport::PointsChunk(points), testsupport::PolygonsChunk({{0, 1, 2}})});
}

// The text's bytes go in without a terminating NUL, which is how the unterminated-name cases are
// built.
Bytes TextChunk(const char* id, const std::string& text) {
  return testsupport::Chunk(id, Bytes(text.begin(), text.end()));
}

// Each case builds its bytes only when run, and reason is a substring that the rejection line must
// contain.
struct MalformedCase {
  const char* what;
  std::function<Bytes()> build;
  const char* reason;  // a part of the line that names the file
};

const MalformedCase MALFORMED_CASES[] = {
    {"empty-ish file",
     [] {
       // Three bytes cannot hold even the four-byte FORM id.
       return Bytes{'F', 'O', 'R'};
     },
     "not an LWO2 object"},
    {"no FORM at the start",
     [] {
       return Bytes(testsupport::PointsChunk({{0, 0, 0}}));
     },
     "not an LWO2 object"},
    {"FORM without a type", [] { return testsupport::Chunk("FORM", {}); }, "has no type"},
    {"FORM length beyond the file", [] { return WithFormLength(100000); }, "runs past the end"},
    {"FORM length far beyond the file", [] { return WithFormLength(0xFFFFFFFFu); },
     "runs past the end"},
    {"file cut in the middle",
     [] {
       Bytes bytes = testsupport::Form(TriangleChunks());
       bytes.resize(bytes.size() / 2);
       return bytes;
     },
     "runs past the end"},
    {"PNTS length beyond its FORM",
     [] {
       Bytes pnts = testsupport::PointsChunk({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
       // 0xFFFFFFF0 is 4294967280, the figure the message must show.
       SetBe32(pnts, 4, 0xFFFFFFF0u);
       return Replacing(1, pnts);
     },
     "PNTS of 4294967280 bytes runs past the end"},
    {"sub-chunk length one byte too long",
     [] {
       Bytes clip = testsupport::ClipChunk(1, "Images/T.png");
       // clip.size() - 8 is the data length after the eight-byte id and length header; one more
       // claims a byte the FORM does not have.
       SetBe32(clip, 4, uint32_t(clip.size() - 8 + 1));
       return Appending(clip);
     },
     "runs past the end"},
    {"PNTS length not a multiple of 12",
     [] {
       // 13 bytes are one point of three four-byte floats plus one stray byte.
       Bytes data(13, 0);
       return Replacing(1, testsupport::Chunk("PNTS", data));
     },
     "PNTS length 13 is not a multiple of 12"},
    {"polygon index at the point count",
     [] {
       // With three points, indices 0 to 2 are valid, and 3 is the first one out of range.
       return Replacing(3, testsupport::PolygonsChunk({{0, 1, 3}}));
     },
     "names vertex 3 of a layer of 3 points"},
    {"polygon index in the long form",
     [] {
       // 0xFF01 is 65281, the number the message must name.
       return Replacing(3, testsupport::PolygonsChunk({{0, 0xFF01, 2}}));
     },
     "names vertex 65281"},
    {"polygon cut off after its count",
     [] {
       // The data holds type FACE, a count of 3, and a single two-byte index before it ends.
       Bytes data = {'F', 'A', 'C', 'E', 0, 3, 0, 0};
       return Replacing(3, testsupport::Chunk("POLS", data));
     },
     "cut off"},
    {"polygons before any points",
     [] {
       return testsupport::Form({testsupport::PolygonsChunk({{0, 1, 2}}), testsupport::PointsChunk({{0, 0, 0}})});
     },
     "before any points"},
    {"POLS without a type",
     [] {
       // Two bytes cannot hold the four-byte polygon type.
       return Replacing(3, testsupport::Chunk("POLS", {'F', 'A'}));
     },
     "has no type"},
    {"40000 points in one chunk", [] { return ManyPoints(40000); }, "more than the 32767"},
    {"32768 points in two layers",
     [] {
       std::vector<Point> points(16384);
       // A layer of 16384 points is within the limit on its own, but two of them reach 32768 in
       // all, one more than 32767.
       return testsupport::Form({testsupport::PointsChunk(points), testsupport::PointsChunk(points),
                          testsupport::PointsChunk({{0, 0, 0}}), testsupport::PolygonsChunk({{0, 0, 0}})});
     },
     "32768 points in all"},
    {"21 tags",
     [] {
       std::vector<std::string> tags;
       // T0 to T20 makes 21 tags, one over the limit.
       for (int i = 0; i < 21; ++i) tags.push_back(std::string("T").append(std::to_string(i)));
       return Replacing(0, testsupport::TagsChunk(tags));
     },
     "more than 20 tags"},
    {"21 surfaces",
     [] {
       std::vector<Bytes> chunks = TriangleChunks();
       // Twenty more surfaces on top of the sound file's surface S make 21.
       for (int i = 0; i < 20; ++i) chunks.push_back(testsupport::SurfaceChunk(std::string("X").append(std::to_string(i))));
       return testsupport::Form(chunks);
     },
     "more than 20 surfaces"},
    {"unterminated tag", [] { return Replacing(0, TextChunk("TAGS", "Default")); },
     "runs past the end of TAGS"},
    {"unterminated surface name", [] { return Appending(TextChunk("SURF", "Surface")); },
     "surface name"},
    {"surface VMAP reference at the chunk end",
     [] { return Appending(TextChunk("SURF", std::string("S\0VMAP\0\x04", 8))); }, "UV map name"},
    {"surface VMAP name unterminated",
     [] { return Appending(TextChunk("SURF", std::string("S\0VMAP\0\x04uvuv", 12))); },
     "UV map name"},
    {"surface IMAG index at the chunk end",
     [] { return Appending(TextChunk("SURF", std::string("S\0IMAG\0\x02\x01", 9))); },
     "image index"},
    {"unterminated VMAP name",
     [] { return Replacing(2, TextChunk("VMAP", std::string("TXUV\0\x02uv", 8))); }, "VMAP name"},
    {"VMAP without dimension", [] { return Replacing(2, TextChunk("VMAP", "TXUV")); },
     "no dimension"},
    {"UV entry naming a vertex that does not exist",
     [] {
       // Vertex 3 does not exist in a layer whose points are 0 to 2.
       return Replacing(2, testsupport::UvMapChunk("uv", {{0, 0, 0}, {3, 1, 1}}));
     },
     "names vertex 3 of a layer of 3 points"},
    {"UV map before any points",
     [] {
       std::vector<Bytes> chunks = TriangleChunks();
       // Swapping chunks 1 and 2 puts the UV map before PNTS, so its first entry names vertex 0 of
       // a layer that has no points yet.
       std::swap(chunks[1], chunks[2]);
       return testsupport::Form(chunks);
     },
     "names vertex 0 of a layer of 0 points"},
    {"UV map ending in a partial entry",
     [] {
       Bytes vmap = testsupport::UvMapChunk("uv", {{0, 0, 0}});
       // Two stray bytes are less than a full entry. The length field is then rewritten so the
       // chunk itself is well formed and only its content is short.
       vmap.push_back(0);
       vmap.push_back(1);
       SetBe32(vmap, 4, uint32_t(vmap.size() - 8));
       return Replacing(2, vmap);
     },
     "partial entry"},
    {"PTAG entry cut off",
     [] {
       // Only three bytes follow the SURF type, fewer than one polygon-and-tag entry needs.
       return Replacing(4, testsupport::Chunk("PTAG", {'S', 'U', 'R', 'F', 0, 0, 0}));
     },
     "cut off"},
    {"CLIP shorter than 10 bytes", [] { return Appending(testsupport::Chunk("CLIP", Bytes(9, 0))); },
     "shorter than 10"},
    {"CLIP path unterminated",
     [] { return Appending(TextChunk("CLIP", std::string("\0\0\0\x02STIL\0\x04Wall", 14))); },
     "file name runs past"},
    {"CLIP with nothing after its header",
     [] { return Appending(testsupport::Chunk("CLIP", Bytes(10, 0))); }, "file name runs past"},
    {"image name of 20 characters",
     [] { return Replacing(5, testsupport::ClipChunk(1, "Images/01234567890123456789")); },
     "longer than 19"},
};

class LoadLwoMalformed : public testing::TestWithParam<MalformedCase> {};

// Every malformed file must fail, print a line that starts with the file name and gives its
// reason, and leave the mesh as it was.
TEST_P(LoadLwoMalformed, IsRejectedWithALineNamingTheFile) {
  const MalformedCase& c = GetParam();
  Mesh mesh;
  std::string messages;
  EXPECT_EQ(Load(mesh, c.build(), &messages, "objects/broken.lwo"), 0);
  EXPECT_NE(messages.find("objects/broken.lwo: "), std::string::npos) << messages;
  EXPECT_NE(messages.find(c.reason), std::string::npos) << messages;
  ExpectUntouched(mesh);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadLwoMalformed, testing::ValuesIn(MALFORMED_CASES),
                         [](const testing::TestParamInfo<MalformedCase>& info) {
                           // Test names keep only the letters and digits of each description,
                           // since parameter names may not hold spaces or punctuation; FORM
                           // without a type becomes FORMwithoutatype.
                           std::string name;
                           for (const char* p = info.param.what; *p != '\0'; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

TEST(LoadLwo, TheSoundBaseOfTheMalformedCasesLoads) {
  // Guards the table above: each case breaks a file that is otherwise accepted.
  Mesh mesh;
  std::string messages;
  ASSERT_EQ(Load(mesh, testsupport::Form(TriangleChunks()), &messages), 1) << messages;
  // The clip's path yields T.png, and vertex 2's file v of 1 becomes 0.
  EXPECT_STREQ(mesh.surfaceImage[0], "T.png");
  EXPECT_EQ(mesh.polygons[0].v[2], 0.0f);
}

TEST(LoadLwo, TwentySurfacesAndTwentyTagsAreAccepted) {
  std::vector<std::string> tags;
  std::vector<Bytes> chunks;
  for (int i = 0; i < 20; ++i) tags.push_back(std::string("S").append(std::to_string(i)));
  chunks.push_back(testsupport::TagsChunk(tags));
  chunks.push_back(testsupport::PointsChunk({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
  chunks.push_back(testsupport::PolygonsChunk({{0, 1, 2}}));
  // Tag 19 is the last of the twenty, so resolving it reaches the last surface slot.
  chunks.push_back(testsupport::PolygonTagsChunk({19}));
  for (int i = 0; i < 20; ++i) chunks.push_back(testsupport::SurfaceChunk(tags[size_t(i)]));
  Mesh mesh;
  ASSERT_EQ(Load(mesh, testsupport::Form(chunks)), 1);
  EXPECT_EQ(mesh.surfaceCount, 20);
  EXPECT_EQ(mesh.surfacePolygons[19], (std::vector<int>{0}));
}

TEST(LoadLwo, RandomlyDamagedFilesLoadSoundlyOrNotAtAll) {
  // Every accepted mesh must keep the invariants the renderer relies on.
  const Bytes sound = testsupport::Form(TriangleChunks());
  // A fixed seed makes the 3000 rounds the same on every run.
  std::mt19937 random(1234);
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    Bytes bytes = sound;
    // One to four bytes are changed in each round.
    const int flips = 1 + int(random() % 4);
    for (int f = 0; f < flips; ++f) {
      const size_t at = random() % bytes.size();
      // Half of the changes write a random byte, and the other half flip a single bit.
      bytes[at] =
          (random() % 2 == 0) ? uint8_t(random()) : uint8_t(bytes[at] ^ (1u << (random() % 8)));
    }
    // One round in eight also cuts the file to a random shorter length, which may be empty.
    if (random() % 8 == 0) bytes.resize(random() % bytes.size());
    Mesh mesh;
    if (Load(mesh, bytes) == 0) {
      // A rejected file must leave no vertices behind.
      ASSERT_EQ(mesh.vertexCount, 0);
      continue;
    }
    ++accepted;
    // An accepted mesh must have sizes that agree with its counts and every index in range. Every
    // surface list must name real polygons, and each image name must end inside its buffer.
    ASSERT_EQ(mesh.vertices.size(), size_t(mesh.vertexCount));
    ASSERT_EQ(mesh.polygons.size(), size_t(mesh.polygonCount));
    ASSERT_LE(mesh.surfaceCount, MAX_SURFACES);
    for (const MeshPolygon& polygon : mesh.polygons) {
      for (int c = 0; c < 3; ++c) {
        ASSERT_GE(polygon.index[c], 0);
        ASSERT_LT(polygon.index[c], mesh.vertexCount);
      }
    }
    for (int b = 0; b < MAX_SURFACES; ++b) {
      ASSERT_EQ(mesh.surfacePolygonCount[b], int32_t(mesh.surfacePolygons[b].size()));
      for (int d : mesh.surfacePolygons[b]) ASSERT_LT(d, mesh.polygonCount);
      ASSERT_LT(std::strlen(mesh.surfaceImage[b]), sizeof mesh.surfaceImage[b]);
    }
  }
  // Flips in float data and skipped chunks leave many files loadable: both paths ran.
  EXPECT_GT(accepted, 100);
  // A count below 3000 shows that at least some of the damage is caught.
  EXPECT_LT(accepted, 3000);
}

}  // namespace
