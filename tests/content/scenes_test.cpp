// The scene files as the show's loader reads them: CR LF lines of bounded length, well-formed when
// joined, names that resolve, every loader feature used, triangle budgets and cameras that look
// at the action for the whole of each part.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <set>

#include "tests/content/content_archive.h"

namespace ct = content_test;

namespace {

const char* const SCENES[] = {"cumball.xml", "morph.xml", "twirl1.xml", "spline.xml", "ball.xml", "org.xml"};

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::vector<ct::XmlElement> Elements(const char* scene) {
  std::string error;
  auto elements = ct::ParseScene(ct::Pack().at(scene), error);
  EXPECT_EQ(error, "") << scene;
  return elements;
}

TEST(Scenes, LinesEndInCrLfAndFitTheLineBuffer) {
  for (const char* scene : SCENES) {
    SCOPED_TRACE(scene);
    const auto& bytes = ct::Pack().at(scene);
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(bytes.back(), '\n') << "the last line needs its CR LF too";
    size_t lineStart = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        ASSERT_GT(i, lineStart) << "bare line feed";
        EXPECT_EQ(bytes[i - 1], '\r') << "line feed without carriage return at byte " << i;
        EXPECT_LE(i + 1 - lineStart, 1024u) << "line at byte " << lineStart;
        lineStart = i + 1;
      } else if (bytes[i] == '\r') {
        ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "carriage return alone at " << i;
      }
    }
  }
}

TEST(Scenes, AreWellFormedWhenTheLinesAreJoinedAndFoldedTagsKeepTheirAttributes) {
  // A tag folded over two lines keeps blank space between its attributes once the loader joins
  // the lines; otherwise expat reports an error here.
  int folded = 0;
  for (const char* scene : SCENES) {
    SCOPED_TRACE(scene);
    const auto& bytes = ct::Pack().at(scene);
    std::string text(bytes.begin(), bytes.end());
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
      const size_t open = text.rfind('<', at), close = text.rfind('>', at);
      if (open != std::string::npos && (close == std::string::npos || close < open)) ++folded;
    }
    std::string error;
    const auto elements = ct::ParseScene(bytes, error);
    EXPECT_EQ(error, "");
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(Lower(elements[0].name), "demo");
  }
  EXPECT_GT(folded, 0) << "some tags are folded over lines";
}

struct SceneInfo {
  std::vector<std::pair<std::string, int>> meshes;  // name, triangles
  std::vector<std::pair<std::string, std::string>> objects;  // name, mesh reference
  std::vector<std::string> meshOfObject;
};

int TrianglesOf(const std::string& file) { return int(ct::ReadLwo(ct::Pack().at(file)).triangles.size() / 3); }

SceneInfo Inspect(const char* scene) {
  SceneInfo info;
  for (const ct::XmlElement& e : Elements(scene)) {
    const std::string name = Lower(e.name);
    const std::string* n = e.Find("name");
    if (name == "loadlwo") {
      info.meshes.push_back({n ? *n : *e.Find("filename"), TrianglesOf(*e.Find("filename"))});
    } else if (name == "createsphere") {
      const long slices = ct::IntegerReading(*e.Find("slices"));
      info.meshes.push_back({*n, int(2 * slices * (slices / 2))});
    } else if (name == "object") {
      info.objects.push_back({*n, *e.Find("mesh")});
      // The loader picks the first mesh whose name begins with the reference, in any case.
      std::string found;
      for (const auto& [meshName, triangles] : info.meshes) {
        if (Lower(meshName).rfind(Lower(*e.Find("mesh")), 0) == 0) {
          found = meshName;
          break;
        }
      }
      info.meshOfObject.push_back(found);
    }
  }
  return info;
}

TEST(Scenes, NamesResolveAndFitTheirFieldsAndTriangleBudgetsHold) {
  for (const char* scene : SCENES) {
    SCOPED_TRACE(scene);
    const SceneInfo info = Inspect(scene);
    ASSERT_FALSE(info.meshes.empty());
    ASSERT_FALSE(info.objects.empty());
    int triangles = 0;
    for (size_t i = 0; i < info.objects.size(); ++i) {
      EXPECT_LE(info.objects[i].first.size(), 19u);
      ASSERT_FALSE(info.meshOfObject[i].empty()) << "object " << info.objects[i].first;
      for (const auto& [meshName, count] : info.meshes) {
        if (meshName == info.meshOfObject[i]) triangles += count;
      }
    }
    for (const auto& [meshName, count] : info.meshes) EXPECT_LE(meshName.size(), 23u);
    // All objects at once must stay under the flush's 32000 triangles.
    EXPECT_LT(triangles, 32000);
    // Only the first mesh of a scene is given a texture by the parts (the first three in the
    // spline scene), so every object uses one of those.
    const size_t textured = std::string(scene) == "spline.xml" ? 3 : 1;
    ASSERT_GE(info.meshes.size(), textured);
    for (const std::string& mesh : info.meshOfObject) {
      bool ok = false;
      for (size_t m = 0; m < textured; ++m) ok |= mesh == info.meshes[m].first;
      EXPECT_TRUE(ok) << mesh << " would be drawn without a texture";
    }
  }
}

TEST(Scenes, MorphingPartsLoadAMorphTargetWithTheirFirstObject) {
  for (const char* scene : {"morph.xml", "twirl1.xml", "ball.xml", "org.xml"}) {
    SCOPED_TRACE(scene);
    for (const ct::XmlElement& e : Elements(scene)) {
      if (Lower(e.name) != "loadlwo") continue;
      ASSERT_NE(e.Find("morphfile"), nullptr) << "the first mesh is the one the part morphs";
      break;
    }
  }
}

TEST(Scenes, InlineKeysCarryTimeAndChannelsUnderTheLoadersPresenceRule) {
  // The loader reads -1 as "absent": a key's time must read as a float other than -1, and a
  // channel exists when one of its components has an integer reading other than -1. A key time
  // becomes trunc(time x 30): it must land on the frame the keys are meant for, in order.
  int keys = 0;
  for (const char* scene : SCENES) {
    SCOPED_TRACE(scene);
    int previousFrame = -1, previousDepth = -1;
    for (const ct::XmlElement& e : Elements(scene)) {
      if (Lower(e.name) != "key") {
        previousFrame = -1;
        continue;
      }
      ++keys;
      const std::string* time = e.Find("time");
      ASSERT_NE(time, nullptr);
      const double seconds = ct::FloatReading(*time);
      ASSERT_NE(float(seconds), -1.0f);
      const int frame = int(float(seconds) * 30.0f);
      if (previousFrame >= 0 && e.depth == previousDepth) {
        EXPECT_GT(frame, previousFrame) << *time;
      }
      previousFrame = frame;
      previousDepth = e.depth;
      for (const char* channel : {"pos_", "rot_"}) {
        bool present = false;
        for (const char* axis : {"x", "y", "z"}) {
          const std::string* v = e.Find(std::string(channel) + axis);
          if (v) {
            present |= ct::IntegerReading(*v) != -1;
            EXPECT_NE(float(ct::FloatReading(*v)), -1.0f);
            EXPECT_LE(v->size(), 19u);
          }
        }
        EXPECT_TRUE(present) << channel << " at " << *time;
      }
    }
  }
  EXPECT_GT(keys, 50);
}

TEST(Scenes, EveryLoaderFeatureIsUsedSomewhere) {
  std::set<std::string> used;
  for (const char* scene : SCENES) {
    for (const ct::XmlElement& e : Elements(scene)) {
      const std::string name = Lower(e.name);
      if (name == "loadlwo" && e.Find("morphfile")) used.insert("morph target");
      if (name == "loadlwo" && e.Find("lightmap") && ct::IntegerReading(*e.Find("lightmap")) != -1) used.insert("lightmap");
      if (name == "createsphere") used.insert("sphere");
      if (name == "object" && e.Find("motion")) used.insert("object motion file");
      if (name == "camera" && e.Find("motion")) used.insert("camera motion file");
      if (name == "camera" && !e.Find("motion")) used.insert("camera keys");
      if (name == "key" && e.Find("curve")) used.insert("key curve " + *e.Find("curve"));
      if (name == "image" && e.Find("start") && e.Find("end") &&
          ct::FloatReading(*e.Find("end")) > ct::FloatReading(*e.Find("start"))) {
        used.insert("activity window");
      }
    }
  }
  for (const char* feature : {"morph target", "lightmap", "sphere", "object motion file", "camera motion file",
                              "camera keys", "key curve 0", "key curve 1", "activity window"}) {
    EXPECT_TRUE(used.count(feature)) << feature;
  }
}

// The camera's keys of a scene: from its motion file or its inline keys.
std::vector<ct::MotionRecord> CameraKeys(const char* scene) {
  std::vector<ct::MotionRecord> keys;
  bool inCamera = false;
  int cameraDepth = 0;
  for (const ct::XmlElement& e : Elements(scene)) {
    const std::string name = Lower(e.name);
    if (inCamera && e.depth <= cameraDepth) inCamera = false;
    if (name == "camera") {
      if (const std::string* motion = e.Find("motion")) return ct::ReadMotion(ct::Pack().at(*motion)).records;
      inCamera = true;
      cameraDepth = e.depth;
    } else if (inCamera && name == "key") {
      ct::MotionRecord r{};
      r.frame = int(float(ct::FloatReading(*e.Find("time"))) * 30.0f);
      const char* axes[] = {"x", "y", "z"};
      for (int c = 0; c < 3; ++c) {
        r.position[c] = float(ct::FloatReading(*e.Find(std::string("pos_") + axes[c])));
        r.rotation[c] = float(ct::FloatReading(*e.Find(std::string("rot_") + axes[c])));
      }
      keys.push_back(r);
    }
  }
  return keys;
}

TEST(Scenes, CamerasLookAtTheActionThroughoutTheirParts) {
  struct CameraCase {
    const char* scene;
    int lastFrame;  // scene frames the camera's path must cover
    std::vector<std::array<double, 3>> points;  // must stay in view, in front of the eye
  };
  // Parts run for 22.8, 11.2, 11.2, 11.1, 34.2 and 23.6 seconds at 30 frames a second. The ball
  // part jumps its camera 50 frames ahead on each of its 71 cues: 1026 + 3550 frames. The
  // opening pushes its first object up to 101 units along z.
  const CameraCase cases[] = {
      {"cumball.xml", 684, {{0, 0, 0}, {0, 0, 101}}},
      {"morph.xml", 336, {{0, 0, 0}, {0, 10, 0}}},
      {"twirl1.xml", 336, {{0, 0, 0}}},
      {"spline.xml", 333, {{0, 0, 0}}},
      {"ball.xml", 4576, {{0, 0, 0}}},
      {"org.xml", 708, {{-2, 0, 0}}},
  };
  for (const CameraCase& c : cases) {
    SCOPED_TRACE(c.scene);
    const auto keys = CameraKeys(c.scene);
    ASSERT_GE(keys.size(), 10u);
    EXPECT_GE(keys.back().frame, c.lastFrame);
    for (size_t k = 0; k < keys.size(); ++k) {
      if (k > 0) {
        EXPECT_GT(keys[k].frame, keys[k - 1].frame);
        // Keys lie close together, so the curve between them cannot swing far off.
        EXPECT_LE(keys[k].frame - keys[k - 1].frame, 30);
      }
      for (const auto& p : c.points) {
        const ct::Projected s = ct::ProjectThroughCamera(keys[k].position, keys[k].rotation, p.data());
        EXPECT_GT(s.z, 15.0) << "frame " << keys[k].frame;
        EXPECT_TRUE(s.x > 40 && s.x < 472 && s.y > 20 && s.y < 236)
            << "frame " << keys[k].frame << " point lands at " << s.x << "," << s.y;
      }
    }
  }
}

TEST(Scenes, MotionFilesAreVersionTwoWithWholeRecordsInTimeOrder) {
  int files = 0;
  for (const auto& [name, bytes] : ct::Pack()) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".mot") continue;
    SCOPED_TRACE(name);
    ++files;
    const ct::MotionRead m = ct::ReadMotion(bytes);
    ASSERT_TRUE(m.ok) << "header QMOT, version 2, 16 + 92 x count bytes";
    ASSERT_GE(m.records.size(), 2u);
    EXPECT_GE(m.records[0].frame, 0);
    for (size_t k = 1; k < m.records.size(); ++k) EXPECT_GT(m.records[k].frame, m.records[k - 1].frame);
    for (const ct::MotionRecord& r : m.records) {
      for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(std::isfinite(r.position[c]) && std::isfinite(r.rotation[c]));
        EXPECT_FLOAT_EQ(r.scale[c], 1.0f);
      }
    }
  }
  EXPECT_GE(files, 10);
}

TEST(Scenes, FirstObjectsKeyedBeyondEveryJumpAndRestart) {
  // The opening restarts its first object at frame 10 and pushes it every frame, and the
  // particle part jumps its first object 30 frames ahead on each of 8 cues: their position and
  // rotation must be written every frame, so their keys run from the start past the part's end.
  const auto core = ct::ReadMotion(ct::Pack().at("core.mot"));
  ASSERT_TRUE(core.ok);
  EXPECT_LE(core.records.front().frame, 1);
  EXPECT_GE(core.records.back().frame, 684);
  int lastOrgFrame = -1, firstOrgFrame = -1;
  for (const ct::XmlElement& e : Elements("org.xml")) {
    if (Lower(e.name) == "object" && lastOrgFrame >= 0) break;
    if (Lower(e.name) == "key") {
      lastOrgFrame = int(float(ct::FloatReading(*e.Find("time"))) * 30.0f);
      if (firstOrgFrame < 0) firstOrgFrame = lastOrgFrame;
    }
  }
  EXPECT_EQ(firstOrgFrame, 0);
  EXPECT_GE(lastOrgFrame, 708 + 8 * 30);
}

}  // namespace
