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

}  // namespace
