// Tests that a missing or broken file of the show stops it at set-up, naming the file.
#include "parts/part_common.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/fatal.h"
#include "app/show.h"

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

}  // namespace
