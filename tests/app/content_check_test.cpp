// Tests of the content checker on the generated pack and on a pack with broken files beside it.
#include "app/content_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/data_archive.h"
#include "base/fatal.h"
#include "platform/music.h"
#include "tests/content/content_archive.h"
#include "tests/support/command.h"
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

// The program run in a folder with the arguments, killed when it is not done within the seconds.
struct ProgramRun {
  int code = -1;       // its exit code; -1 when it ended otherwise (killed at the time limit)
  std::string output;  // standard output and standard error
};

ProgramRun RunProgram(const std::string& folder, const std::string& arguments, int limit) {
  const testsupport::CommandResult result =
      testsupport::RunCommand("cd '" + folder + "' && exec timeout -s KILL " + std::to_string(limit) + " '" +
                              QV_BINARY_DIR + "/qvdemo' " + arguments + " 2>&1");
  ProgramRun run;
  run.output = result.output;
  // timeout reports a child it had to kill as 128 + 9.
  if (WIFEXITED(result.status) && WEXITSTATUS(result.status) != 128 + SIGKILL) run.code = WEXITSTATUS(result.status);
  return run;
}

// A FIFO in place of the archive (do0z.avi, or the archive --check is given) is passed over at
// once with a message naming it, in every mode that opens the archive: nothing waits for someone
// to write into it. Without an archive the show's files are missing here, so every run ends with a
// problem, but ends.
TEST(ArchiveOpen, AFifoInPlaceOfTheArchiveEndsEveryModeAtOnce) {
  testsupport::TempFolder folder;
  ASSERT_EQ(mkfifo((folder / "do0z.avi").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((folder / "f").c_str(), 0600), 0);
  // An existing output makes the recorder ask whether it is one of the show's files.
  folder.Write("old.y4m", "from before");
  struct Case {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"--check", "do0z.avi: not a regular file"},
      {"--check f", "f: not a regular file"},
      {"--bench --frames 1", "Archive do0z.avi is not a regular file"},
      {"--record new.y4m --frames 1", "Archive do0z.avi is not a regular file"},
      {"--record old.y4m --overwrite --frames 1", "Archive do0z.avi is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun run = RunProgram(folder.path.string(), c.arguments, 60);
    ASSERT_NE(run.code, -1) << "still running after 60 s:\n" << run.output;
    EXPECT_NE(run.code, EXIT_NORMAL) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}

// Music far larger than any track is refused before anything decodes it, and music whose Ogg
// pages are followed by zeros up to the size limit plays: --check and --record answer in seconds
// (the decoder, given the zeros, would take minutes). The show's other files are missing here, so
// the runs end with problems; the lines about the music are what counts.
TEST(MusicSize, LongMusicFilesAreAnsweredInSeconds) {
  testsupport::TempFolder folder;
  const std::vector<uint8_t>& ogg = content_test::Pack().at("qv2.ogg");
  struct Case {
    const char* what;
    uintmax_t size;  // the pack's track followed by zeros up to this size (a sparse file)
    const char* arguments;
    std::vector<std::string> lines;
  } cases[] = {
      {"200 MiB of zeros after the track", ogg.size() + (uintmax_t{200} << 20), "--check",
       {std::string("qv2.ogg: the show cannot play it (") + MUSIC_TOO_LARGE + ")"}},
      {"200 MiB of zeros after the track", ogg.size() + (uintmax_t{200} << 20), "--record frames/ --frames 1",
       {std::string("Error in music!\n") + MUSIC_TOO_LARGE, "\"qv2.ogg\" cannot be played: the recording has no sound"}},
      {"zeros up to the limit", uintmax_t(MUSIC_FILE_MAX_SIZE), "--check",
       {"\nqv2.ogg          " + std::to_string(MUSIC_FILE_MAX_SIZE) + " bytes, plays\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", " + c.arguments);
    folder.Write("qv2.ogg", ogg);
    std::filesystem::resize_file(folder / "qv2.ogg", c.size);
    const ProgramRun run = RunProgram(folder.path.string(), c.arguments, 120);
    ASSERT_NE(run.code, -1) << "still running after 120 s:\n" << run.output;
    for (const std::string& line : c.lines) EXPECT_NE(run.output.find(line), std::string::npos) << line << " in\n" << run.output;
  }
}

}  // namespace
