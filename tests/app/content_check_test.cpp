// Tests of the content checker on the generated pack and on a pack with broken files beside it.
#include "app/content_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/data_archive.h"
#include "base/fatal.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string PACK = std::string(QV_BINARY_DIR) + "/do0z.avi";

// Every test works in a fresh working directory of its own.
class ContentCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(PACK)) GTEST_SKIP() << "the content pack is not built";
    folder.Enter();
  }
  void TearDown() override { DataArchiveReset(); }

  testsupport::TempFolder folder;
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

}  // namespace
