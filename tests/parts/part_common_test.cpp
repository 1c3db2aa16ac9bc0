// The parts' shared helpers: timer arithmetic, the shared random sequence, and a missing or broken
// file of the show stopping it at set-up, named.
#include "parts/part_common.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/fatal.h"
#include "base/truncate.h"
#include "app/show.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(PartArithmetic, TimerAmountsTruncateTowardZeroAndStayDefined) {
  const struct {
    double value;
    int expected;
  } cases[] = {{254.7, 254}, {-2.55, -2}, {127.5, 127}, {-0.4, 0}, {1e20, INT32_MAX},
               {-1e20, INT32_MIN}, {NAN, 0}};
  for (const auto& c : cases) EXPECT_EQ(TruncToInt32Saturated(c.value), c.expected) << c.value;
  // A sine of -0.01 inverts with amount 254 once the fade takes the low eight bits.
  EXPECT_EQ(TruncToInt32Saturated(-0.01 * 255) & 0xFF, 254);
}

TEST(PartRandom, StartsAt41AndFollowsTheSharedSequence) {
  PartRandomReset();
  EXPECT_EQ(PartRandom(), 41);
  EXPECT_EQ(PartRandom(), 18467);
  EXPECT_EQ(PartRandom(), 6334);
  PartRandomReset();
  EXPECT_EQ(PartRandom(), 41);
}

const std::string PACK = std::string(QV_BINARY_DIR) + "/do0z.avi";

// Every test works in a fresh, empty working directory of its own.
class ShowSetUpFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    folder.Enter();
  }
  static int RunHeadless() {
    ShowConfig config;
    config.present = false;
    config.audio = false;
    config.clock = ShowClockSource::FIXED_STEP;
    config.stopRequested = [] { return true; };
    return RunShow(config);
  }
  testsupport::TempFolder folder;
};

TEST_F(ShowSetUpFailure, NoDataAtAllStopsAtTheFirstSceneFile) {
  EXPECT_EXIT(RunHeadless(), ::testing::ExitedWithCode(EXIT_FATAL_DATA), "cumball.xml");
}

TEST_F(ShowSetUpFailure, AnUndecodablePictureIsNamed) {
  if (!std::filesystem::exists(PACK)) GTEST_SKIP() << "the content pack is not built";
  std::filesystem::copy_file(PACK, "do0z.avi");
  folder.Write("bk2.png", "this is no picture");  // disk beats the archive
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
  folder.Write("texture2.png", testsupport::WritePng(small));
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
