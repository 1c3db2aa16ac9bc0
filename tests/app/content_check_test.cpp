// Tests of the content checker on the generated pack and on a pack with broken files beside it.
#include "app/content_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/data_archive.h"
#include "base/fatal.h"
#include "tests/support/png_writer.h"

namespace {

const std::string PACK = std::string(QV_BINARY_DIR) + "/do0z.avi";

class ContentCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(PACK)) GTEST_SKIP() << "the content pack is not built";
    previous_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() / ("qv_check_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    if (dir_.empty()) return;
    DataArchiveReset();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  static void WriteFile(const char* name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  std::filesystem::path previous_, dir_;
};

TEST_F(ContentCheck, TheGeneratedPackPasses) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(CheckContent(PACK.c_str()), EXIT_NORMAL);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("spline.xml"), std::string::npos);
  EXPECT_NE(out.find("every file of the show loads"), std::string::npos);
}

TEST_F(ContentCheck, ReportsEveryBrokenFileAndFails) {
  // Files on disk take precedence over the archive's copies, as in the show.
  testsupport::PngLayout small;
  small.width = 128;
  small.height = 128;
  small.rows.assign(128, std::string(128 * 3, '\x40'));
  WriteFile("bk5.png", testsupport::WritePng(small));                    // a texture of the wrong size
  WriteFile("chopped.png", "not a picture at all");             // undecodable
  WriteFile("morph.xml", "<scene>\r\n<loadlwo filename=\"gone.lwo\"/>\r\n</scene>\r\n");  // fatal load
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
    if (c.sync != nullptr) WriteFile("sync.txt", c.sync);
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
