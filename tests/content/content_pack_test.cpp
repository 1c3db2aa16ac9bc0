// The content pack: generated the same twice, holding every file the parts and scenes name.
#include <gtest/gtest.h>
#include <unzip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "image/image.h"
#include "mesh/mesh.h"
#include "image/png_decode.h"
#include "scene/scene.h"
#include "scene/xml_scene.h"
#include "base/data_archive.h"
#include "app/music_file.h"
#include "platform/music.h"
#include "tests/content/content_archive.h"
#include "tests/support/temp_folder.h"

namespace ct = content_test;

namespace {

using testsupport::ReadBytes;
using testsupport::TempFolder;

TEST(ContentPack, GeneratingTwiceGivesTheSameBytes) {
  ASSERT_TRUE(std::filesystem::exists(ct::GeneratorPath())) << "qvcontent is built by the default target";
  TempFolder folder;
  const std::string a = folder / "a.avi", b = folder / "b.avi";
  ASSERT_EQ(std::system((ct::GeneratorPath() + " " + a + " >/dev/null").c_str()), 0);
  ASSERT_EQ(std::system((ct::GeneratorPath() + " " + b + " >/dev/null").c_str()), 0);
  const std::vector<uint8_t> first = ReadBytes(a), second = ReadBytes(b);
  EXPECT_GT(first.size(), 1000000u);
  EXPECT_TRUE(first == second) << "two runs of the generator wrote different archives";
  // The archive of the build came from the same program.
  EXPECT_TRUE(first == ReadBytes(ct::BuiltArchivePath()));
}

TEST(ContentPack, HoldsTheMusicAsOggVorbisStoredAsItIs) {
  // The music is the bulk of the pack: compressed, it keeps the whole archive small enough for a
  // web page's first visit (at most 8 MB with the program itself).
  const auto& pack = ct::Pack();
  ASSERT_TRUE(pack.count("qv2.ogg"));
  EXPECT_FALSE(pack.count("qv2.wav")) << "a WAV in the pack would win over the Ogg";
  const std::vector<uint8_t>& ogg = pack.at("qv2.ogg");
  ASSERT_GT(ogg.size(), 58u);
  EXPECT_EQ(std::string(ogg.begin(), ogg.begin() + 4), "OggS");
  EXPECT_EQ(std::string(ogg.begin() + 29, ogg.begin() + 35), "vorbis") << "the first packet is Vorbis' identification";
  EXPECT_LT(ogg.size(), 3000000u);
  EXPECT_LT(std::filesystem::file_size(ct::BuiltArchivePath()), 4000000u);
  // Deflating a compressed stream gains nothing: the member is stored.
  unzFile zip = unzOpen(ct::BuiltArchivePath().c_str());
  ASSERT_NE(zip, nullptr);
  ASSERT_EQ(unzLocateFile(zip, "qv2.ogg", 0), UNZ_OK);
  unz_file_info64 info{};
  ASSERT_EQ(unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0), UNZ_OK);
  EXPECT_EQ(info.compression_method, 0u);
  EXPECT_EQ(info.compressed_size, info.uncompressed_size);
  unzClose(zip);
}

TEST(ContentPack, GeneratorRefusesAMissingOrUnwritablePath) {
  ASSERT_TRUE(std::filesystem::exists(ct::GeneratorPath()));
  EXPECT_NE(std::system((ct::GeneratorPath() + " >/dev/null 2>&1").c_str()), 0);
  EXPECT_NE(std::system((ct::GeneratorPath() + " /nonexistent-dir/x.avi >/dev/null 2>&1").c_str()), 0);
}

TEST(ContentPack, HoldsEveryFileThePartsName) {
  const auto& pack = ct::Pack();
  ASSERT_FALSE(pack.empty()) << "no archive at " << ct::BuiltArchivePath();
  for (const std::string& name : ct::FilesNamedByParts()) {
    const auto it = pack.find(name);
    ASSERT_NE(it, pack.end()) << name;
    EXPECT_FALSE(it->second.empty()) << name;
  }
}

TEST(ContentPack, HoldsEveryFileTheScenesName) {
  const auto& pack = ct::Pack();
  ASSERT_FALSE(pack.empty());
  int referenced = 0;
  for (const auto& [name, bytes] : pack) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".xml") continue;
    std::string error;
    for (const ct::XmlElement& e : ct::ParseScene(bytes, error)) {
      for (const char* key : {"filename", "morphfile", "motion"}) {
        const std::string* file = e.Find(key);
        // The image element's file name is read and not used by the loader.
        if (!file || e.name == "image") continue;
        ++referenced;
        EXPECT_TRUE(pack.count(*file)) << name << " names " << *file;
      }
    }
  }
  EXPECT_GT(referenced, 20);
}

TEST(ContentPack, MembersFitTheLoadersNameField) {
  // Chunk and texture names keep at most 19 characters.
  for (const auto& [name, bytes] : ct::Pack()) EXPECT_LE(name.size(), 19u) << name;
}

// The pack through the show's own loaders: every scene with its objects, morph targets, motions
// and sphere, every picture through the PNG decoder, the music through the archive.
class ContentThroughShowLoaders : public ::testing::Test {
 protected:
  void SetUp() override {
    DataArchiveReset();
    XmlLoaderReset();
    ASSERT_EQ(dataArchive.Open(ct::BuiltArchivePath().c_str()), 1);
  }
  void TearDown() override {
    XmlLoaderReset();
    DataArchiveReset();
  }
};

TEST_F(ContentThroughShowLoaders, EverySceneLoadsWithItsMeshesObjectsAndCamera) {
  struct SceneCase {
    const char* file;
    int meshes, objects;
    bool morphs;
  };
  const SceneCase scenes[] = {{"cumball.xml", 1, 5, false}, {"morph.xml", 1, 3, true},  {"twirl1.xml", 1, 5, true},
                              {"spline.xml", 3, 6, false},  {"ball.xml", 1, 6, true},   {"org.xml", 1, 4, true}};
  for (const SceneCase& c : scenes) {
    SCOPED_TRACE(c.file);
    Scene scene;
    ASSERT_EQ(LoadScene(scene, dataArchive.Read(c.file), 0.0f), 1);
    EXPECT_EQ(scene.meshCount, c.meshes);
    EXPECT_EQ(scene.objectCount, c.objects);
    ASSERT_NE(scene.meshes, nullptr);
    EXPECT_EQ(scene.meshes->morphStage, c.morphs ? 2 : 1);
    int meshIndex = 0;
    for (Mesh* m = scene.meshes; m; m = m->next, ++meshIndex) {
      EXPECT_GT(m->polygonCount, 0);
      EXPECT_LE(m->vertexCount, 32767);
      EXPECT_EQ(m->surfaceCount, 1);
    }
    int triangles = 0;
    for (SceneObject* o = scene.objects; o; o = o->next) {
      ASSERT_NE(o->mesh, nullptr);
      EXPECT_NE(o->motion, nullptr) << o->name;
      triangles += o->mesh->polygonCount;
    }
    EXPECT_LT(triangles, 32000);
    EXPECT_NE(scene.camera->motion, nullptr);
    // A second of the part: the curves move the camera away from its default place.
    for (int f = 0; f < 30; ++f) {
      scene.frameDelta = 1.0f / 30;
      scene.Update();
    }
    const float* eye = scene.camera->position;
    EXPECT_FALSE(eye[0] == 0 && eye[1] == 0 && eye[2] == 20);
    XmlLoaderReset();
  }
}

TEST_F(ContentThroughShowLoaders, SplineSceneHasALightmappedKnotAndASphere) {
  Scene scene;
  ASSERT_EQ(LoadScene(scene, dataArchive.Read("spline.xml"), 0.0f), 1);
  ASSERT_EQ(scene.meshCount, 3);
  const Mesh* knot = scene.meshes;
  EXPECT_NE(knot->lightmap, nullptr);
  bool lit = false;
  for (int i = 0; i < knot->vertexCount; ++i) lit |= knot->vertices[i].lu > 0 || knot->vertices[i].lv > 0;
  EXPECT_TRUE(lit) << "lightmap coordinates come from the Lightmap UV map";
  EXPECT_STREQ(knot->surfaceImage[0], "bk5.png");
  const Mesh* sphere = knot->next->next;
  EXPECT_EQ(sphere->vertexCount, 2 * 6 * 13);  // 12 slices: 6 bands of 2 x 13 points
}

TEST_F(ContentThroughShowLoaders, EveryPictureDecodesAtItsSize) {
  struct PictureCase {
    const char* name;
    int width, alpha;
  };
  const PictureCase pictures[] = {
      {"nebula2_3.png", 256, 0}, {"bk5.png", 256, 0},      {"envmap02.png", 256, 0},  {"envmap04.png", 256, 0},
      {"texture2.png", 256, 0},  {"partikkel.png", 256, 1}, {"bk.png", 512, 0},       {"bk2.png", 512, 0},
      {"bk4.png", 512, 0},       {"bk6.png", 512, 0},       {"bk7.png", 512, 0},      {"bk9.png", 512, 0},
      {"madeby.png", 512, 1},    {"trobb.png", 512, 1},     {"grumlefant.png", 512, 1}, {"tobrim.png", 512, 1},
      {"greets.png", 512, 1},    {"chopped.png", 512, 0}};
  for (const PictureCase& c : pictures) {
    SCOPED_TRACE(c.name);
    Image image = DecodePng(dataArchive.Read(c.name));
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, 256);
    EXPECT_EQ(image.hasAlpha, c.alpha);
    ImageFree(image);
  }
  // The music is found under the name the show looks for after "qv2.wav", and the mixer plays it.
  const MemChunk music = ReadMusicFile();
  EXPECT_EQ(music.name, "qv2.ogg");
  EXPECT_EQ(MusicProbe({music.data.get(), size_t(music.size)}), "");
}

}  // namespace
