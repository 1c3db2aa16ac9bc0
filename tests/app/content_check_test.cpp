// Tests of the content checker on the generated pack and on a pack with broken files beside it.
#include "app/content_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/data_archive.h"
#include "base/fatal.h"
#include "base/pack_path.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_writer.h"

namespace {

const std::string PACK = std::string(QV_BINARY_DIR) + "/do0z.avi";

// Every test works in a fresh working directory of its own.
class ContentCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(PACK)) GTEST_SKIP() << "the content pack is not built";
    folder.Enter();
  }
  void TearDown() override {
    DataArchiveReset();
    PackLookupReset();
  }

  testsupport::TempFolder folder;
};

TEST_F(ContentCheck, TheGeneratedPackPasses) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(CheckContent(PACK.c_str()), EXIT_NORMAL);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("spline.xml"), std::string::npos);
  // The pack's music is Ogg Vorbis, and the show plays it.
  const size_t music = out.find("\nqv2.ogg ");
  ASSERT_NE(music, std::string::npos) << out;
  EXPECT_NE(out.substr(music, out.find('\n', music + 1) - music).find("bytes, plays"), std::string::npos) << out;
  EXPECT_NE(out.find("every file of the show loads"), std::string::npos);
}

// The default name is looked up as the show looks it up, and the check says which archive it took:
// an installed pack when the working directory has none, the working directory's over it.
TEST_F(ContentCheck, SaysWhichArchiveItChecks) {
  const std::filesystem::path installed = folder.path / "share" / "games" / "qvdemo";
  std::filesystem::create_directories(installed);
  std::filesystem::create_symlink(PACK, installed / "do0z.avi");
  packLookup.folders = {installed.string()};
  testing::internal::CaptureStdout();
  EXPECT_EQ(CheckContent("do0z.avi"), EXIT_NORMAL);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("archive: " + (installed / "do0z.avi").string() + "\n", 0), 0u) << out;
  EXPECT_NE(out.find("every file of the show loads from " + (installed / "do0z.avi").string()), std::string::npos);

  testsupport::WriteZip("do0z.avi", {{"bk.png", "not a picture"}});
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(CheckContent("do0z.avi"), EXIT_FATAL_DATA);
  out = testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.rfind("archive: do0z.avi\n", 0), 0u) << out;
}

TEST_F(ContentCheck, ReportsEveryBrokenFileAndFails) {
  // Files on disk take precedence over the archive's copies, as in the show.
  testsupport::PngLayout small;
  small.width = 128;
  small.height = 128;
  small.rows.assign(128, std::string(128 * 3, '\x40'));
  folder.Write("bk5.png", testsupport::WritePng(small));  // a texture of the wrong size
  folder.Write("chopped.png", "not a picture at all");  // undecodable
  folder.Write("morph.xml", "<scene>\r\n<loadlwo filename=\"gone.lwo\"/>\r\n</scene>\r\n");  // fatal load
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int code = CheckContent(PACK.c_str());
  testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, EXIT_FATAL_DATA);
  for (const char* name : {"bk5.png: 128x128, must be 256x256", "chopped.png", "gone.lwo",
                           "3 problem(s)"}) {
    EXPECT_NE(err.find(name), std::string::npos) << name << " not reported in:\n" << err;
  }
}

// Everything the show would refuse, lose or draw differently fails the check, with a line that
// names the file: a motion file the loader refuses (the object keeps no motion), a scene cut short
// (a syntax error), music the show cannot play (it would run silent), an archive that is no zip.
TEST_F(ContentCheck, FailsOnEveryProblemTheShowWouldOnlyLiveWith) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::string>> files;
    std::string archive;
    const char* reportPart;
  } cases[] = {
      {"a refused motion file",
       {{"core.mot", "QMOT\x01 not version 2 at all ................"}},
       PACK,
       "core.mot: not a motion file the show can read"},
      {"a scene cut short",
       {{"morph.xml", "<demo>\r\n<scene>\r\n<loadlwo name=\"m\" filename=\"morph.lwo\"/>\r\n<object name=\"o\" mesh=\"m\""}},
       PACK,
       "morph.xml, line 4: syntax error"},
      {"music the show cannot play", {{"qv2.wav", "RIFF\x10\0\0\0WAVEfmt  and then nothing of use"}}, PACK,
       "qv2.wav: the show cannot play it"},
      {"an Ogg file the show cannot decode", {{"qv2.ogg", "OggS and then no Vorbis stream at all"}}, PACK,
       "qv2.ogg: the show cannot play it"},
      {"an archive that is not one", {{"notes.txt", "a text file"}}, "notes.txt", "notes.txt: not a zip archive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, bytes] : c.files) folder.Write(name, bytes);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = CheckContent(c.archive.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, EXIT_FATAL_DATA) << out << err;
    EXPECT_NE((out + err).find(c.reportPart), std::string::npos) << out << err;
    for (const auto& file : c.files) std::filesystem::remove(file.first);
  }
}

// A scene can switch the data archive (zfile): every later file comes from the new archive, in
// the check as in the show. Here the new archive holds the scene's object and nothing else, so
// the show would stop on the next file; so does the check.
TEST_F(ContentCheck, SeesTheArchiveAScenesZfileSwitchesTo) {
  dataArchive.Open(PACK.c_str());
  MemChunk object = dataArchive.Read("cumball.lwo");
  DataArchiveReset();
  ASSERT_GT(object.size, 0);
  testsupport::WriteZip("other.zip",
                        {{"cumball.lwo", std::string(reinterpret_cast<const char*>(object.data.get()), size_t(object.size))}});
  folder.Write("cumball.xml",
               "<demo>\r\n<zfile filename=\"other.zip\"/>\r\n<scene>\r\n"
               "<loadlwo name=\"cumball\" filename=\"cumball.lwo\"/>\r\n<object name=\"core\" mesh=\"cumball\"/>\r\n"
               "</scene>\r\n</demo>\r\n");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int code = CheckContent(PACK.c_str());
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, EXIT_FATAL_DATA) << out << err;
  EXPECT_NE(out.find("cumball.xml"), std::string::npos) << out << err;
  EXPECT_NE(err.find("nebula2_3.png: missing"), std::string::npos) << err;
  EXPECT_NE(err.find("qv2.wav: missing"), std::string::npos) << err;
}

TEST_F(ContentCheck, ChecksTheSyncFileWhenThereIsOne) {
  struct Case {
    const char* sync;        // null: no sync.txt
    int code;
    const char* out;         // expected on standard output
    const char* err;         // expected on standard error, or null for nothing about the sync
  };
  const Case cases[] = {
      {nullptr, EXIT_NORMAL, "sync.txt         none: the show plays its built-in sync", nullptr},
      {"parts 0 1 2 3 4 5 6\ntrack 1 1 2\ntrack 2\ntrack 3 121\ntrack 4 5\n", EXIT_NORMAL,
       "sync.txt         7 part starts, 2/0/1/1 cues on tracks 1 to 4",
       "sync.txt: warning: track 3: 1 cue(s) after the show's end (120 s) never fire, the first at 121"},
      {"parts 0 1 2 3 4 5 6\ntrack 1\n1 2 x\n", EXIT_FATAL_DATA, nullptr,
       "sync.txt:3: 'x' is not a time in seconds\n1 problem(s) found in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sync == nullptr ? "no sync.txt" : c.sync);
    std::filesystem::remove("sync.txt");
    if (c.sync != nullptr) testsupport::WriteFile("sync.txt", c.sync);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = CheckContent(PACK.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, c.code) << err;
    if (c.out != nullptr) {
      EXPECT_NE(out.find(c.out), std::string::npos) << out;
    }
    if (c.err != nullptr) {
      EXPECT_NE(err.find(c.err), std::string::npos) << err;
    } else {
      EXPECT_EQ(err.find("sync.txt"), std::string::npos) << err;
    }
  }
}

}  // namespace
