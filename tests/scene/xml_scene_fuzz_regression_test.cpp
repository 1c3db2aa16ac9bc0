// Hostile scene files: fatal errors that leave the loader through an unwinding exit hook, a
// 100,000-deep nesting and a 5,000-character attribute.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/xml_scene.h"
#include "base/data_archive.h"
#include "base/fatal.h"
#include "tests/support/chunks.h"

namespace {

using testsupport::ChunkFromBytes;

struct Exited {
  int code;
};

[[noreturn]] void ThrowingHook(int code) { throw Exited{code}; }

class XmlHostileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    XmlLoaderReset();
    DataArchiveReset();
    previousHook = SetExitHook(ThrowingHook);
  }
  void TearDown() override {
    SetExitHook(previousHook);
    XmlLoaderReset();
  }

  // Loads the text; the exit code when the load ended the program, else -2.
  int LoadExit(Scene& scene, const std::string& text) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int code = -2;
    try {
      EXPECT_EQ(LoadScene(scene, ChunkFromBytes(text, "hostile.xml"), 0.0f), 1);
    } catch (const Exited& exited) {
      code = exited.code;
    }
    output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    return code;
  }

  ExitHook previousHook = nullptr;
  std::string output;
};

const std::string SPHERE = "<CreateSphere name=\"ball\" radius=\"1\" slices=\"4\"/>\r\n";

// A fatal error raised inside expat's callbacks, or between lines, must leave nothing behind when
// the exit hook unwinds (the leak checker of the sanitizer build sees the parser and the file
// otherwise), and the next load must work as if nothing happened.
TEST_F(XmlHostileTest, FatalErrorsUnwindCleanlyAndTheNextLoadWorks) {
  struct Case {
    const char* what;
    std::string text;
    int code;
    const char* message;
  } cases[] = {
      {"object without a mesh", "<scene>\r\n<object name=\"o\" mesh=\"m\"/>\r\n</scene>\r\n",
       EXIT_XML_ERROR, "No mesh with the name m found!"},
      {"key without time", "<scene>\r\n" + SPHERE + "<object name=\"o\" mesh=\"ball\">\r\n<key/>\r\n",
       EXIT_XML_ERROR, "has key with no time param"},
      {"a 5,000-character attribute on one line",
       "<scene>\r\n" + SPHERE + "<object name=\"" + std::string(5000, 'a') + "\" mesh=\"ball\"/>\r\n",
       EXIT_FATAL_DATA, "ReadMemLine error!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      Scene scene;
      EXPECT_EQ(LoadExit(scene, c.text), c.code);
      EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
    XmlLoaderReset();
    Scene scene;
    EXPECT_EQ(LoadExit(scene, "<scene>\r\n" + SPHERE + "<object name=\"x\" mesh=\"ball\"/>\r\n</scene>\r\n"),
              -2);
    EXPECT_EQ(scene.meshCount, 1);
    EXPECT_EQ(scene.objectCount, 1);
    XmlLoaderReset();
  }
}

// Elements nested 100,000 deep cost the parser memory, not stack, and what follows them loads.
TEST_F(XmlHostileTest, HundredThousandDeepNestingStillLoadsWhatFollows) {
  constexpr int DEPTH = 100000;
  constexpr int PER_LINE = 100;
  std::string text = "<scene>\r\n";
  std::string opening, closing;
  for (int i = 0; i < PER_LINE; ++i) {
    opening += "<d>";
    closing += "</d>";
  }
  for (int i = 0; i < DEPTH / PER_LINE; ++i) text += opening + "\r\n";
  text += SPHERE + "<object name=\"deep\" mesh=\"ball\"><key time=\"1\" pos_x=\"2\"/></object>\r\n";
  for (int i = 0; i < DEPTH / PER_LINE; ++i) text += closing + "\r\n";
  text += "</scene>\r\n";

  Scene scene;
  ASSERT_EQ(LoadExit(scene, text), -2) << output;
  EXPECT_EQ(output.find("Parse error"), std::string::npos) << output.substr(0, 200);
  ASSERT_EQ(scene.objectCount, 1);
  EXPECT_STREQ(scene.objects->name, "deep");
  ASSERT_NE(scene.objects->motion, nullptr);
  ASSERT_EQ(scene.objects->motion->position.count, 1);
  EXPECT_EQ(scene.objects->motion->position.first->value[0], 2.0f);
}

}  // namespace
