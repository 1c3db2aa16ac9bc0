// The pack's LWO2 objects: valid for an independent reader (assimp) and laid out so the show's
// loader finds the UV map, image and clip; triangles turned to the renderer; matching morphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

#include "tests/content/content_archive.h"
#include "tests/support/command.h"
#include "tests/support/temp_folder.h"

namespace ct = content_test;

using testsupport::CommandResult;
using testsupport::RunCommand;
using testsupport::TempFolder;

namespace {

std::vector<std::string> ObjectNames() {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : ct::Pack()) {
    if (name.size() > 4 && name.substr(name.size() - 4) == ".lwo") names.push_back(name);
  }
  return names;
}

TEST(Lwo2Objects, AssimpReadsEveryObject) {
  if (std::system("command -v assimp >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "assimp is not installed (scripts/setup.sh --test installs assimp-utils)";
  }
  TempFolder folder;
  const auto names = ObjectNames();
  ASSERT_GE(names.size(), 8u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    folder.Write(name, ct::Pack().at(name));
    const CommandResult assimp = RunCommand("assimp info " + (folder / name) + " 2>&1");
    const std::string& output = assimp.output;
    EXPECT_EQ(assimp.status, 0) << output;
    // assimp reports the same triangles and the surface's image that the file holds.
    const ct::LwoRead r = ct::ReadLwo(ct::Pack().at(name));
    EXPECT_NE(output.find("Faces:              " + std::to_string(r.triangles.size() / 3)), std::string::npos)
        << output;
    EXPECT_NE(output.find("images/"), std::string::npos) << "no texture reference:\n" << output;
  }
}

TEST(Lwo2Objects, ShowReaderFindsGeometryUvMapImageAndClip) {
  for (const std::string& name : ObjectNames()) {
    SCOPED_TRACE(name);
    const ct::LwoRead r = ct::ReadLwo(ct::Pack().at(name));
    ASSERT_TRUE(r.formOk);
    const size_t points = r.points.size() / 3;
    ASSERT_GT(points, 0u);
    EXPECT_LE(points, 32767u) << "vertex indices are signed 16-bit";
    ASSERT_TRUE(r.onlyTriangles);
    ASSERT_FALSE(r.triangles.empty());
    for (int index : r.triangles) ASSERT_LT(size_t(index), points);
    // The surface names its UV map 6 bytes after "VMAP" and that map exists.
    ASSERT_FALSE(r.surfaceUvMap.empty());
    EXPECT_NE(std::find(r.uvMapNames.begin(), r.uvMapNames.end(), r.surfaceUvMap), r.uvMapNames.end());
    // The image index 6 bytes after "IMAG" is the clip's index, whose path names a texture
    // of the pack in at most 19 characters after its last '/'.
    EXPECT_EQ(r.surfaceImageIndex, r.clipIndex);
    EXPECT_GT(r.clipIndex, 0);
    const std::string image = r.clipPath.substr(r.clipPath.find_last_of('/') + 1);
    EXPECT_LE(image.size(), 19u);
    EXPECT_TRUE(ct::Pack().count(image)) << image;
    ASSERT_FALSE(r.tags.empty());
  }
}

// Signed volume in the file's coordinates; positive when Cross(b - a, c - a) points outward.
double SignedVolume(const ct::LwoRead& r) {
  double v = 0;
  for (size_t t = 0; t < r.triangles.size(); t += 3) {
    const float* a = &r.points[3 * size_t(r.triangles[t])];
    const float* b = &r.points[3 * size_t(r.triangles[t + 1])];
    const float* c = &r.points[3 * size_t(r.triangles[t + 2])];
    v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
  }
  return v / 6;
}

TEST(Lwo2Objects, EveryObjectIsClosedAndWoundOutward) {
  for (const std::string& name : ObjectNames()) {
    SCOPED_TRACE(name);
    const ct::LwoRead r = ct::ReadLwo(ct::Pack().at(name));
    EXPECT_GT(SignedVolume(r), 10.0);
    // Closed: every edge is shared by exactly two triangles, once in each direction (positions
    // compared, so seam and pole copies count as one point).
    std::map<std::tuple<float, float, float>, int> ids;
    auto id = [&](int i) {
      const auto key = std::make_tuple(r.points[3 * size_t(i)], r.points[3 * size_t(i) + 1], r.points[3 * size_t(i) + 2]);
      return ids.emplace(key, int(ids.size())).first->second;
    };
    std::map<std::pair<int, int>, int> edges;
    for (size_t t = 0; t < r.triangles.size(); t += 3) {
      for (int k = 0; k < 3; ++k) {
        const int a = id(r.triangles[t + k]), b = id(r.triangles[t + (k + 1) % 3]);
        if (a != b) ++edges[{a, b}];
      }
    }
    int unmatched = 0;
    for (const auto& [edge, count] : edges) unmatched += count != 1 || edges.count({edge.second, edge.first}) == 0;
    EXPECT_EQ(unmatched, 0);
  }
}

TEST(Lwo2Objects, RendererKeepsTheFacesTurnedTowardTheCamera) {
  // The ball at the origin seen by the default camera (0, 0, 20): the loader negates y, the
  // drawer adds 20 to z, the flush projects with focal length 256 and keeps triangles whose
  // screen corners run clockwise (c >= 0). Those must be the near half of the ball.
  const ct::LwoRead r = ct::ReadLwo(ct::Pack().at("ball.lwo"));
  int nearKept = 0, nearCulled = 0, farKept = 0;
  for (size_t t = 0; t < r.triangles.size(); t += 3) {
    double sx[3], sy[3], z = 0;
    for (int k = 0; k < 3; ++k) {
      const float* p = &r.points[3 * size_t(r.triangles[t + k])];
      const double ex = p[0], ey = -p[1], ez = p[2] + 20.0;
      sx[k] = 256 + ex * 256 / ez;
      sy[k] = 128 + ey * 256 / ez;
      z += p[2] / 3;
    }
    const double c = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sy[1] - sy[0]) * (sx[2] - sx[0]);
    if (std::fabs(c) < 1e-6) continue;
    // The silhouette seen from 20 units lies at z = -25 / 20: well before it every face is turned
    // to the eye, behind the centre none is.
    if (z < -2.5) (c > 0 ? nearKept : nearCulled)++;
    if (z > 0.0 && c > 0) ++farKept;
  }
  // The cap before z = -2.5 is a quarter of the ball's surface.
  EXPECT_GT(nearKept, int(r.triangles.size() / 3) / 8);
  EXPECT_EQ(nearCulled, 0);
  EXPECT_EQ(farKept, 0);
}

TEST(Lwo2Objects, MorphTargetsKeepPointsAndTrianglesInOrder) {
  const std::pair<const char*, const char*> pairs[] = {
      {"morph.lwo", "morph_t.lwo"}, {"twirl.lwo", "twirl_t.lwo"}, {"ball.lwo", "ball_t.lwo"}, {"org.lwo", "org_t.lwo"}};
  for (const auto& [baseName, targetName] : pairs) {
    SCOPED_TRACE(targetName);
    const ct::LwoRead base = ct::ReadLwo(ct::Pack().at(baseName));
    const ct::LwoRead target = ct::ReadLwo(ct::Pack().at(targetName));
    ASSERT_EQ(base.points.size(), target.points.size());
    EXPECT_EQ(base.polygonChunk, target.polygonChunk);
    // Same order: the base's triangles, laid over the target's points, still join neighbours. Had
    // the target listed its points in another order, the triangles would span the whole object.
    auto meanEdge = [](const ct::LwoRead& shape, const ct::LwoRead& topology) {
      double sum = 0;
      for (size_t t = 0; t < topology.triangles.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
          const float* a = &shape.points[3 * size_t(topology.triangles[t + k])];
          const float* b = &shape.points[3 * size_t(topology.triangles[t + (k + 1) % 3])];
          sum += std::sqrt(std::pow(a[0] - b[0], 2.0) + std::pow(a[1] - b[1], 2.0) + std::pow(a[2] - b[2], 2.0));
        }
      }
      return sum / double(topology.triangles.size());
    };
    EXPECT_LT(meanEdge(target, base), 2.5 * meanEdge(base, base));
    double moved = 0;
    for (size_t i = 0; i < base.points.size(); ++i) moved += std::fabs(base.points[i] - target.points[i]);
    EXPECT_GT(moved / double(base.points.size()), 0.2) << "the target hardly differs";
    // Both shapes face outward, or the morph would turn the object inside out.
    EXPECT_GT(SignedVolume(target), 10.0);
  }
}

TEST(Lwo2Objects, LightmappedObjectCarriesALightmapUvMap) {
  const ct::LwoRead knot = ct::ReadLwo(ct::Pack().at("knot.lwo"));
  int lightmaps = 0;
  for (const std::string& m : knot.uvMapNames) lightmaps += m.rfind("Lightmap", 0) == 0;
  EXPECT_EQ(lightmaps, 1);
  EXPECT_EQ(knot.surfaceUvMap, "Texture");
}

}  // namespace
