// Tests of the XML scene loader: attribute lookups, element matching, keys, meshes, objects, the
// camera, the loader context and every fatal error.
#include "scene/xml_scene.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/data_archive.h"
#include "base/fatal.h"
#include "tests/support/chunks.h"
#include "tests/support/lwo2_writer.h"
#include "tests/support/motion_file.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::ChunkFromBytes;
using testsupport::MissingChunk;
using testsupport::MotionFile;
using testsupport::MotionRecord;
using testsupport::TempFolder;
using testsupport::TinyLwo;

// Each line is followed by CR LF, the last one included.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string loadOutput;  // what the last Load printed on standard output

// The chunk is named scene.xml and its standard output goes to loadOutput; the tests expect
// LoadScene to return 1 even when elements in the file fail.
int Load(Scene& scene, const std::vector<std::string>& lines, float timeOffset = 0.0f) {
  testing::internal::CaptureStdout();
  const int result = LoadScene(scene, ChunkFromBytes(CrLf(lines), "scene.xml"), timeOffset);
  loadOutput = testing::internal::GetCapturedStdout();
  return result;
}

// A scene file around the given body, with one sphere named "ball" to place objects with.
std::vector<std::string> WithBall(std::vector<std::string> body) {
  std::vector<std::string> lines = {"<demo>", "<scene>",
                                    "<CreateSphere name=\"ball\" radius=\"1\" slices=\"4\"/>"};
  lines.insert(lines.end(), body.begin(), body.end());
  lines.push_back("</scene>");
  lines.push_back("</demo>");
  return lines;
}

// Death tests see standard error; messages printed on standard output are sent there first.
void LoadToStderr(const std::vector<std::string>& lines, bool missing) {
  // Descriptor 1 becomes a copy of descriptor 2; this runs inside the death test's child, so the
  // test process's own standard output is untouched.
  dup2(2, 1);
  Scene scene;
  // The missing case hands the loader a chunk for a file that does not exist, which ends the
  // program with a read error.
  LoadScene(scene, missing ? MissingChunk("scene.xml") : ChunkFromBytes(CrLf(lines), "scene.xml"), 0.0f);
}

class XmlSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory.Enter();  // the loader reads the files a scene names from the working directory
    // The loader keeps its context in the global xmlLoader between loads, so every test resets it
    // and the data archive both before and after.
    XmlLoaderReset();
    DataArchiveReset();
  }
  void TearDown() override {
    XmlLoaderReset();
    DataArchiveReset();
  }
  TempFolder directory;
};

using XmlSceneDeathTest = XmlSceneTest;

TEST(XmlAttributeTest, LookupsByPrefixLastMatchWinsAndNumbers) {
  // Names and values alternate, and a nullptr ends the list.
  const char* attributes[] = {"File", "first.lwo", "fi", "second.lwo", "MESH", "tor", "r", " 2.5x",
                              "n", "abc", "big", "12345678901234567890123", "neg", "-1", nullptr};
  char text[XML_NAME_SIZE];
  // A name answers a request when it is a prefix of the request, ignoring case: "File" and "fi"
  // both answer "filename", while "MESH" answers "mesh".
  GetAttrString("filename", attributes, text, sizeof text);
  EXPECT_STREQ(text, "second.lwo");  // both "File" and "fi" answer; the last one wins
  GetAttrString("mesh", attributes, text, sizeof text);
  EXPECT_STREQ(text, "tor");
  GetAttrString("f", attributes, text, sizeof text);
  EXPECT_STREQ(text, "");  // the request must begin with the whole attribute name
  GetAttrString("x", attributes, text, sizeof text);
  EXPECT_STREQ(text, "");
  // The copy is cut to fit the buffer with its terminator: 3 characters in 4 bytes.
  char small[4];
  GetAttrString("filename", attributes, small, sizeof small);
  EXPECT_STREQ(small, "sec");

  // "radius" is answered by "r", whose value is " 2.5x".
  EXPECT_EQ(GetAttrFloat("radius", attributes), 2.5f);  // leading blank, stops at 'x'
  EXPECT_EQ(GetAttrFloat("name", attributes), 0.0f);    // no digits
  EXPECT_EQ(GetAttrFloat("time", attributes), -1.0f);   // absent
  EXPECT_EQ(GetAttrInt("radius", attributes), 2);
  // "negative" is answered by both "n" and "neg"; "neg" comes later and wins, giving -1 rather
  // than the "abc" of "n".
  EXPECT_EQ(GetAttrInt("negative", attributes), -1);
  // No attribute name is a prefix of "slices", so the int lookup also gives -1 for an absent
  // attribute.
  EXPECT_EQ(GetAttrInt("slices", attributes), -1);
  // Numbers are read from their first 19 characters.
  EXPECT_EQ(GetAttrFloat("bigger", attributes), 1234567890123456789.0f);
  // The 19 digits fit a float but not a 32-bit int, so the int result is clamped to INT32_MAX.
  EXPECT_EQ(GetAttrInt("bigger", attributes), INT32_MAX);
}

TEST_F(XmlSceneTest, KeyAttributesBecomeKeysOnTheirChannels) {
  struct Case {
    const char* what;
    const char* key;
    float timeOffset;
    int channel;  // 0 position .. 4 fov; -1: no key anywhere
    int frame;
    float value[3];
    int curve;
  };
  // Key times are seconds plus the load's offset, multiplied by 30 fps and truncated: (2 + 0.5) *
  // 30 = 75, while 1.99 * 30 = 59.7 becomes 59; a component given as -1 is left at 0, like one
  // that is absent.
  const Case cases[] = {
      {"offset and fps", "time=\"2\" pos_x=\"5\"", 0.5f, 0, 75, {5, 0, 0}, 0},
      {"1.99 s truncates", "time=\"1.99\" pos_x=\"5\"", 0.0f, 0, 59, {5, 0, 0}, 0},
      {"-1 reads as absent", "time=\"1\" pos_x=\"-1\" pos_y=\"2\"", 0.0f, 0, 30, {0, 2, 0}, 0},
      {"scale misses are 0", "time=\"1\" scale_y=\"2\"", 0.0f, 2, 30, {0, 2, 0}, 0},
      {"rotation with curve", "time=\"0\" rot_z=\"90\" curve=\"1\"", 0.0f, 1, 0, {0, 0, 90}, 1},
      {"alpha -1 is no key", "time=\"1\" alpha=\"-1\"", 0.0f, -1, 0, {0, 0, 0}, 0},
      {"alpha -0.5", "time=\"1\" alpha=\"-0.5\"", 0.0f, 3, 30, {-0.5f, 0, 0}, 0},
      {"fov with its curve", "time=\"1\" fov=\"50\" curve=\"1\" fcurve=\"2\"", 0.0f, 4, 30, {50, 0, 0}, 2},
  };
  for (const Case& c : cases) {
    XmlLoaderReset();
    Scene scene;
    Load(scene, WithBall({"<object name=\"o\" mesh=\"ball\">", std::string("<key ") + c.key + "/>", "</object>"}),
         c.timeOffset);
    ASSERT_EQ(scene.objectCount, 1) << c.what;
    const Motion& motion = *scene.objects->motion;
    const MotionChannel* channels[5] = {&motion.position, &motion.rotation, &motion.scale, &motion.alpha,
                                        &motion.fov};
    for (int ch = 0; ch < 5; ++ch) {
      EXPECT_EQ(channels[ch]->count, ch == c.channel ? 1 : 0) << c.what << " channel " << ch;
    }
    // A case that makes no key has nothing further to check.
    if (c.channel < 0) continue;
    const MotionKey* key = channels[c.channel]->first;
    EXPECT_EQ(key->time, c.frame) << c.what;
    EXPECT_EQ(key->curve, c.curve) << c.what;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(key->value[k], c.value[k]) << c.what << " component " << k;
    // Without tension, continuity or bias attributes, all three are 0.
    EXPECT_EQ(key->tension + key->continuity + key->bias, 0.0f) << c.what;
  }
}

TEST_F(XmlSceneTest, ChannelCurveOverridesTheKeyCurveAndTcbIsShared) {
  Scene scene;
  // curve applies to every channel and pcurve overrides it for position alone, as fcurve does for
  // fov; tension, continuity and bias reach the keys of every channel the element creates.
  Load(scene, WithBall({"<object name=\"o\" mesh=\"ball\">",
                        "<key time=\"1\" curve=\"1\" pcurve=\"0\" pos_x=\"1\" rot_y=\"2\" tension=\"0.5\" "
                        "continuity=\"-0.25\" bias=\"0.75\"/>",
                        "<key time=\"2\" pos_x=\"3\"/>", "</object>"}));
  const Motion& motion = *scene.objects->motion;
  // The second key has only pos_x, so position gets two keys and rotation one.
  ASSERT_EQ(motion.position.count, 2);
  ASSERT_EQ(motion.rotation.count, 1);
  EXPECT_EQ(motion.position.first->curve, 0);
  EXPECT_EQ(motion.rotation.first->curve, 1);
  EXPECT_EQ(motion.rotation.first->tension, 0.5f);
  EXPECT_EQ(motion.rotation.first->continuity, -0.25f);
  EXPECT_EQ(motion.position.first->bias, 0.75f);
  EXPECT_EQ(motion.position.first->next->time, 60);  // keys appended in document order
  EXPECT_EQ(motion.position.first->next->value[0], 3.0f);
}

TEST_F(XmlSceneTest, ElementNamesMatchAsPrefixesIgnoringCase) {
  Scene scene;
  // An element matches when its name is a prefix of a known element name, ignoring case: "obj" is
  // an object and "cam" is the camera, while "objects" is longer than "object" and is skipped.
  Load(scene, {"<DEMO>", "<Scene>",
               "<createsphere name=\"ball\" radius=\"1\" slices=\"4\"/>",
               "<CreateSphere name=\"Torus\" radius=\"2\" slices=\"4\"/>",
               "<CreateSphere name=\"TORSO\" radius=\"3\" slices=\"4\"/>",
               "<OBJECT Name=\"first\" MESH=\"tor\"></OBJECT>",
               "<obj name=\"second\" mesh=\"\"></obj>",
               "<objects name=\"ignored\" mesh=\"ball\"></objects>",
               "<cam><key time=\"0\" pos_z=\"50\"/></cam>",
               "</Scene>", "</DEMO>"});
  ASSERT_EQ(scene.meshCount, 3);
  ASSERT_EQ(scene.objectCount, 2);
  EXPECT_STREQ(scene.objects->name, "first");
  EXPECT_STREQ(scene.objects->mesh->name, "Torus");   // first mesh whose name begins with "tor"
  EXPECT_STREQ(scene.objects->next->mesh->name, "ball");  // an empty wanted name takes the first
  ASSERT_NE(scene.camera->motion, nullptr);
  ASSERT_EQ(scene.camera->motion->position.count, 1);
  EXPECT_EQ(scene.camera->motion->position.first->value[2], 50.0f);
}

TEST_F(XmlSceneTest, SphereIsAnnouncedAndBuilt) {
  Scene scene;
  // Radius 0.001 is accepted, and 3 slices build 8 vertices and 6 polygons; each sphere is
  // announced with its radius printed to six decimals.
  Load(scene, WithBall({"<CreateSphere name=\"tiny\" radius=\"0.001\" slices=\"3\"/>"}));
  ASSERT_EQ(scene.meshCount, 2);
  const Mesh* tiny = scene.meshes->next;
  EXPECT_STREQ(tiny->name, "tiny");
  EXPECT_EQ(tiny->vertexCount, 8);
  EXPECT_EQ(tiny->polygonCount, 6);
  EXPECT_NE(loadOutput.find("XML: 'tiny' : CreateSphere(0.001000, 3)\n"), std::string::npos) << loadOutput;
}

TEST_F(XmlSceneTest, LoadLwoNamesBindsAndGivesLightmaps) {
  directory.Write("thing.lwo", TinyLwo("Wall.png"));
  directory.Write("thing2.lwo", TinyLwo("wall.png", 5.0f));
  Scene scene;
  // The preset texture "WALL.PNG" matches the surface name "Wall.png" in thing.lwo when case is
  // ignored, so the first mesh reads id 7 through the slot.
  std::strcpy(scene.textures[0].name, "WALL.PNG");
  scene.textures[0].id = 7;
  scene.textureCount = 1;
  Load(scene, {"<scene>",
               "<loadlwo filename=\"thing.lwo\" lightmap=\"lm.png\" morphfile=\"thing2.lwo\"/>",
               "<lo name=\"a_mesh_name_longer_than_its_field\" filename=\"thing.lwo\"/>",
               "</scene>"});
  ASSERT_EQ(scene.meshCount, 2);
  Mesh* first = scene.meshes;
  Mesh* second = first->next;
  EXPECT_STREQ(first->name, "thing.lwo");  // an empty name is the file name
  // Mesh names keep 23 characters: "a_mesh_name_longer_than" is those 23.
  EXPECT_STREQ(second->name, "a_mesh_name_longer_than");
  EXPECT_EQ(first->polygonCount, 1);
  // The mesh loaded with a morph file is at stage 2 and the one without it at stage 1.
  EXPECT_EQ(first->morphStage, 2);
  EXPECT_EQ(second->morphStage, 1);
  ASSERT_NE(first->surfaceTexture[0], nullptr);
  EXPECT_EQ(*first->surfaceTexture[0], 7);
  // A lightmap attribute gives the mesh a lightmap pointer, here reading 0; the mesh without the
  // attribute has none.
  ASSERT_NE(first->lightmap, nullptr);
  EXPECT_EQ(*first->lightmap, 0);
  EXPECT_EQ(second->lightmap, nullptr);
}

TEST_F(XmlSceneTest, ObjectsGetMotionFilesAndRejectedOnesLeaveNone) {
  MotionRecord record;
  record.time = 4;
  record.position[0] = 9.0f;
  // good.mot holds two records; bad.mot is built so that its version check fails, as the expected
  // error message shows.
  directory.Write("good.mot", MotionFile({record, record}));
  directory.Write("bad.mot", MotionFile({record}, 1));
  Scene scene;
  testing::internal::CaptureStderr();
  const int result = Load(scene, WithBall({"<object name=\"a\" mesh=\"ball\" motion=\"good.mot\"/>",
                                           "<object name=\"b\" mesh=\"ball\" motion=\"bad.mot\"/>",
                                           "<object name=\"c\" mesh=\"ball\" start=\"5\" end=\"9\"/>",
                                           "<camera motion=\"missing.mot\"/>"}));
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, 1);
  ASSERT_EQ(scene.objectCount, 3);
  SceneObject* a = scene.objects;
  SceneObject* b = a->next;
  SceneObject* c = b->next;
  ASSERT_NE(a->motion, nullptr);
  EXPECT_EQ(a->motion->position.count, 2);
  EXPECT_EQ(a->motion->position.first->value[0], 9.0f);
  EXPECT_EQ(b->motion, nullptr);
  ASSERT_NE(c->motion, nullptr);  // no motion attribute: an empty motion
  EXPECT_EQ(c->start, 0.0f);      // the object's window stays empty
  EXPECT_EQ(c->end, 0.0f);
  EXPECT_EQ(scene.camera->motion, nullptr);
  // Each message carries the chunk's size: 108 bytes for the one-record file, 0 for the missing
  // one.
  EXPECT_NE(errors.find("Invalid version in Motion memchunk (size 108) should be 2"), std::string::npos);
  EXPECT_NE(errors.find("Error Reading Motion memchunk (size 0)"), std::string::npos);
}

TEST_F(XmlSceneTest, ImageRenamesTheObjectAndSetsItsWindowInFrames) {
  MotionRecord record;
  directory.Write("img.mot", MotionFile({record}));
  Scene scene;
  // An image renames its object and sets its window; start and end are stored as written, not
  // multiplied by fps as key times are, and an end of -1 reads as absent and leaves 0.
  Load(scene, WithBall({"<object name=\"o\" mesh=\"ball\">",
                        "<image name=\"renamed\" filename=\"x.png\" start=\"10\" end=\"-1\" motion=\"img.mot\">",
                        "<key time=\"1\" pos_x=\"1\"/>",
                        "</image></object>",
                        "<object name=\"p\" mesh=\"ball\"><image name=\"q\" start=\"2.5\" end=\"7\"></image>",
                        "<key time=\"1\" pos_x=\"1\"/></object>"}));
  SceneObject* o = scene.objects;
  SceneObject* p = o->next;
  EXPECT_STREQ(o->name, "renamed");
  EXPECT_EQ(o->start, 10.0f);
  EXPECT_EQ(o->end, 0.0f);
  EXPECT_EQ(o->motion->position.count, 2);  // one from the file, one inline
  EXPECT_STREQ(p->name, "q");
  EXPECT_EQ(p->start, 2.5f);
  EXPECT_EQ(p->end, 7.0f);
  EXPECT_EQ(p->motion->position.count, 0);  // the key after </image> had no object
}

// The loader's context carries over between loads: an object left open by one file receives the
// key of the next file, and the end tags of a complete file set the current scene and object back
// to null.
TEST_F(XmlSceneTest, ContextOutlivesALoadAndClosesWithEndTags) {
  Scene first;
  // The file ends inside the object: its element is never closed.
  Load(first, {"<demo>", "<scene>", "<CreateSphere name=\"ball\" radius=\"1\" slices=\"4\"/>",
               "<object name=\"open\" mesh=\"ball\">"});
  EXPECT_EQ(xmlLoader.currentScene, &first);
  ASSERT_EQ(xmlLoader.currentObject, first.objects);
  Scene second;
  Load(second, {"<key time=\"1\" pos_x=\"4\"/>"});  // acts on the object of the first file
  EXPECT_EQ(first.objects->motion->position.count, 1);
  EXPECT_EQ(xmlLoader.currentScene, &second);
  Scene third;
  Load(third, WithBall({"<object name=\"closed\" mesh=\"ball\"></object>"}));
  EXPECT_EQ(xmlLoader.currentScene, nullptr);
  EXPECT_EQ(xmlLoader.currentObject, nullptr);
}

TEST_F(XmlSceneTest, NewSceneTakesTheRestOfTheFile) {
  Scene scene;
  // newscene makes a scene held in xmlLoader.createdScenes, and the elements after it fill that
  // scene instead of the one passed in; at its 25 fps a 2 s key lands on frame 50.
  Load(scene, {"<demo>", "<newscene fps=\"25\"/>", "<scene>",
               "<CreateSphere name=\"ball\" radius=\"1\" slices=\"4\"/>",
               "<object name=\"o\" mesh=\"ball\"><key time=\"2\" pos_x=\"1\"/></object>", "</scene>", "</demo>"});
  EXPECT_EQ(scene.meshCount, 0);
  ASSERT_EQ(xmlLoader.createdScenes.size(), 1u);
  const Scene& made = *xmlLoader.createdScenes[0];
  EXPECT_EQ(made.fps, 25.0f);
  ASSERT_EQ(made.objectCount, 1);
  EXPECT_EQ(made.objects->motion->position.first->time, 50);
}

TEST_F(XmlSceneTest, SyntaxErrorIsReportedForEveryRemainingLine) {
  Scene scene;
  const int result = Load(scene, WithBall({"<object name=\"o\" mesh=\"ball\">", "<<broken", "", "<key/>", "</object>"}));
  const std::string& out = loadOutput;
  EXPECT_EQ(result, 1);
  EXPECT_EQ(scene.objectCount, 1);  // elements before the error took effect
  size_t reports = 0;
  for (size_t at = out.find("Parse error at line 1:\n"); at != std::string::npos;
       at = out.find("Parse error at line 1:\n", at + 1)) {
    ++reports;
  }
  // "<<broken", "<key/>", "</object>", "</scene>", "</demo>": the empty line is not reported.
  EXPECT_EQ(reports, 5u) << out;
}

// A file cut short, in the middle of an element or between elements, is a syntax error reported
// with the file's name and the line it ends on, and counted as a problem of the data; what came
// before the cut has taken effect.
TEST_F(XmlSceneTest, AFileCutShortIsASyntaxErrorNamingTheFileAndItsLine) {
  const std::string whole = CrLf(WithBall({"<object name=\"o\" mesh=\"ball\">", "<key time=\"1\" pos_x=\"2\"/>",
                                          "</object>"}));
  struct Case {
    const char* what;
    size_t keep;  // bytes of the file kept
    const char* line;
  } cases[] = {
      {"inside an attribute", whole.find("pos_x=\"2") + 8, "line 5"},
      {"after a line, elements open", whole.find("</object>"), "line 5"},
      {"before the last end tag", whole.find("</demo>"), "line 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XmlLoaderReset();
    Scene scene;
    const int problems = DataProblemCount();
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadScene(scene, ChunkFromBytes(whole.substr(0, c.keep), "cut.xml"), 0.0f), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Parse error at line 1:"), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("XML: cut.xml, ") + c.line + ": syntax error"), std::string::npos) << out;
    // Each cut adds exactly one to the count of data problems.
    EXPECT_EQ(DataProblemCount(), problems + 1);
    EXPECT_EQ(scene.objectCount, 1);
  }
}

TEST_F(XmlSceneTest, LastLineWithoutTerminatorIsParsedWhole) {
  Scene scene;
  std::string text = CrLf(WithBall({"<object name=\"o\" mesh=\"ball\"/>"}));
  text.resize(text.size() - 2);  // "</demo>" without CR LF
  testing::internal::CaptureStdout();
  EXPECT_EQ(LoadScene(scene, ChunkFromBytes(text), 0.0f), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout().find("Parse error"), std::string::npos);
  EXPECT_EQ(scene.objectCount, 1);
}

TEST_F(XmlSceneTest, LongValuesAndDeepNestingAreHarmless) {
  // Lines are joined with nothing between them, so one value can run over many lines.
  const std::string part(1000, 'n');
  // The mesh name runs over five lines and is cut to 23 characters, the object name to 19; the
  // object's mesh="nnn" finds the mesh by prefix, and its motion file does not exist.
  std::vector<std::string> lines = {"<scene>", "<CreateSphere radius=\"1\" slices=\"4\" name=\""};
  for (int i = 0; i < 5; ++i) lines.push_back(part);
  lines.push_back("\"/>");
  lines.push_back("<object name=\"");
  for (int i = 0; i < 5; ++i) lines.push_back(part);
  lines.push_back("\" mesh=\"nnn\" motion=\"" + std::string(10, 'm') + "\"/>");
  // 2,000 unclosed pairs nest 4,000 elements deep by the end of the file.
  for (int i = 0; i < 2000; ++i) lines.push_back("<deep><deeper>");
  Scene scene;
  testing::internal::CaptureStderr();
  EXPECT_EQ(Load(scene, lines), 1);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(scene.objectCount, 1);
  EXPECT_EQ(std::string(scene.meshes->name), std::string(23, 'n'));
  EXPECT_EQ(std::string(scene.objects->name), std::string(19, 'n'));
}

// One fatal scenario: the lines to load, the regular expression expected on standard error and the
// exit code.
struct FatalCase {
  const char* what;
  std::vector<std::string> lines;
  const char* message;
  int code;
  bool missing = false;  // no scene file at all rather than these lines
};

TEST_F(XmlSceneDeathTest, FatalErrorsEndWithTheirMessageAndCode) {
  // The threadsafe style runs each death test in a freshly started copy of the test program
  // instead of a fork of the current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string after = "</scene>";  // inside a root element, so that more may follow
  // Messages are regular expressions, so parentheses and question marks are escaped; most errors
  // exit with 255 and failed reads of data with EXIT_FATAL_DATA, including the 1023-character
  // line.
  const std::vector<FatalCase> cases = {
      {"object before meshes", {"<scene>", "<object name=\"o\" mesh=\"m\"/>"},
       "No meshes defined!\n.*Error in XML: Error in XML:  No mesh with the name m found! \\(object o\\)", 255},
      {"mesh not found", WithBall({"<object name=\"o\" mesh=\"cube\"/>"}),
       "Error in XML:  No mesh with the name cube found! \\(object o\\)", 255},
      {"object after scene", {"<demo>", "<scene>", after, "<object name=\"o\"/>"}, "Error in XML:  <object> without a scene \\?\\?\\?\\?", 255},
      {"camera after scene", {"<demo>", "<scene>", after, "<camera/>"}, "<camera> without a scene", 255},
      {"key after scene", {"<demo>", "<scene>", after, "<key time=\"1\"/>"}, "<key> without a scene", 255},
      {"image after scene", {"<demo>", "<scene>", after, "<image/>"}, "<image> without a scene", 255},
      {"loadlwo after scene", {"<demo>", "<scene>", after, "<loadlwo filename=\"a.lwo\"/>"}, "<loadlwo> without a scene", 255},
      {"sphere after scene", {"<demo>", "<scene>", after, "<CreateSphere radius=\"1\" slices=\"4\"/>"}, "<loadlwo> without a scene", 255},
      {"key without time", WithBall({"<object name=\"walker\" mesh=\"ball\">", "<key pos_x=\"1\"/>"}),
       "Error in XML: walker has key with no time param", 255},
      {"radius 0", {"<scene>", "<CreateSphere name=\"s\" radius=\"0\" slices=\"4\"/>"}, "Error in XML: s has incorrect radius", 255},
      {"radius missing", {"<scene>", "<CreateSphere name=\"s\" slices=\"4\"/>"}, "s has incorrect radius", 255},
      {"slices 2", {"<scene>", "<CreateSphere name=\"s\" radius=\"1\" slices=\"2\"/>"}, "s has incorrect number of slices", 255},
      {"lwo missing", {"<scene>", "<loadlwo filename=\"nothere.lwo\"/>"}, "Error in XML: nothere.lwo Could not open", 255},
      {"lo without file name", {"<scene>", "<lo/>"}, "No Filename specified!\n.*Could not open", 255},
      {"morph missing", {"<scene>", "<loadlwo filename=\"thing.lwo\" morphfile=\"gone.lwo\"/>"},
       "Error in XML: thing.lwo Could not open morph filename", 255},
      {"zfile without name", {"<zfile/>"}, "zfile: No Filename specified!", EXIT_FATAL_DATA},
      {"zfile not a zip", {"<zfile filename=\"thing.lwo\"/>"},
       "ERROR:                    XML: Zfile  \\(thing.lwo\\)  -  could not be opened!", EXIT_FATAL_DATA},
      {"zfile outside the directory", {"<zfile filename=\"../x.zip\"/>"}, "Zfile  \\(../x.zip\\)  -  could not be opened", EXIT_FATAL_DATA},
      {"missing scene file", {}, "ReadMemLine error!", EXIT_FATAL_DATA, true},
      {"line too long", {"<scene>", std::string(1023, ' ')}, "ReadMemLine error!", EXIT_FATAL_DATA},
  };
  // thing.lwo exists so that the morph and zip cases fail on the file they name, not on the base
  // mesh.
  directory.Write("thing.lwo", TinyLwo("a.png"));
  for (const FatalCase& c : cases) {
    // Each case ends its own child process, so what one fatal load leaves in the loader's globals
    // cannot reach the next case.
    EXPECT_EXIT(LoadToStderr(c.lines, c.missing), ::testing::ExitedWithCode(c.code), c.message) << c.what;
  }
}

}  // namespace
