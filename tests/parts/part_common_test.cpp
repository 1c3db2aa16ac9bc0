// Tests that a missing or broken file of the show stops it at set-up, naming the file.
#include "parts/part_common.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/fatal.h"
#include "app/show.h"
#include "tests/support/png_writer.h"

namespace {

const std::string PACK = std::string(QV_BINARY_DIR) + "/do0z.avi";

class ShowSetUpFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    previous_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() / ("qv_setup_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  static int RunHeadless() {
    ShowConfig config;
    config.present = false;
    config.audio = false;
    config.clock = ShowClockSource::FIXED_STEP;
    config.stopRequested = [] { return true; };
    return RunShow(config);
  }
  std::filesystem::path previous_, dir_;
};

TEST_F(ShowSetUpFailure, NoDataAtAllStopsAtTheFirstSceneFile) {
  EXPECT_EXIT(RunHeadless(), ::testing::ExitedWithCode(EXIT_FATAL_DATA), "cumball.xml");
}

TEST_F(ShowSetUpFailure, AnUndecodablePictureIsNamed) {
  if (!std::filesystem::exists(PACK)) GTEST_SKIP() << "the content pack is not built";
  std::filesystem::copy_file(PACK, "do0z.avi");
  std::ofstream("bk2.png", std::ios::binary) << "this is no picture";  // disk beats the archive
  EXPECT_EXIT(RunHeadless(), ::testing::ExitedWithCode(EXIT_FATAL_DATA), "bk2.png");
}

// A texture that is not 256 x 256 is never drawn: the show says so once, at set-up, naming the
// file and its size, instead of leaving the object blank without a word.
TEST_F(ShowSetUpFailure, ATextureOfTheWrongSizeIsNamedOnceAtSetUp) {
  if (!std::filesystem::exists(PACK)) GTEST_SKIP() << "the content pack is not built";
  std::filesystem::create_symlink(PACK, "do0z.avi");
  testsupport::PngLayout small;
  small.width = 64;
  small.height = 32;
  small.rows.assign(32, std::string(64 * 3, '\x40'));
  std::ofstream("texture2.png", std::ios::binary) << testsupport::WritePng(small);
  const int problems = DataProblemCount();
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunHeadless(), EXIT_NORMAL);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string line = "texture2.png: 64x32, a texture must be 256x256: it is not drawn\n";
  const size_t at = out.find(line);
  EXPECT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find(line, at + 1), std::string::npos) << "said more than once:\n" << out;
  EXPECT_EQ(DataProblemCount(), problems + 1);
}

}  // namespace
