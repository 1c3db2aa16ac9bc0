// Screenshots: numbered names that never replace a file, the picture itself, and failures reported.
#include "capture/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/image.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Every test works in a directory of its own.
class ScreenshotTest : public testing::Test {
 protected:
  void SetUp() override {
    ScreenshotReset();
    screenshotState.directory = directory.string();
  }
  void TearDown() override { ScreenshotReset(); }

  static std::vector<uint32_t> Screen(uint32_t seed) {
    std::vector<uint32_t> screen(size_t(WIDTH) * SCREEN_HEIGHT);
    for (size_t i = 0; i < screen.size(); ++i) screen[i] = uint32_t(i * 2654435761u) ^ seed;
    return screen;
  }

  // The file's pixels as opaque ARGB words, empty if it is no readable WIDTH x SCREEN_HEIGHT PNG.
  std::vector<uint32_t> Read(const std::string& name) const {
    testsupport::PngPixels png = testsupport::ReadPngFile((directory / name).string());
    if (!png.ok || png.width != WIDTH || png.height != SCREEN_HEIGHT) return {};
    return png.pixels;
  }

  static std::vector<uint32_t> Opaque(std::vector<uint32_t> pixels) {
    for (uint32_t& p : pixels) p |= 0xFF000000u;
    return pixels;
  }

  testsupport::TempFolder folder;
  const fs::path directory = folder.path;
};

}  // namespace

TEST_F(ScreenshotTest, WritesTheScreenAndSaysItsName) {
  const std::vector<uint32_t> screen = Screen(0x5A5A5A5A);
  testing::internal::CaptureStdout();
  const std::string name = SaveScreenshot(screen.data());
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(name, "qvdemo-0001.png");
  EXPECT_NE(said.find("qvdemo-0001.png"), std::string::npos) << said;
  EXPECT_EQ(Read(name), Opaque(screen));
}

TEST_F(ScreenshotTest, NeverReplacesAnEarlierFile) {
  // Files left by an earlier run, or made by someone else between two screenshots.
  for (const char* name : {"qvdemo-0001.png", "qvdemo-0002.png", "qvdemo-0004.png"}) {
    std::ofstream(directory / name) << "keep";
  }
  const std::vector<uint32_t> first = Screen(1), second = Screen(2), third = Screen(3);
  testing::internal::CaptureStdout();
  EXPECT_EQ(SaveScreenshot(first.data()), "qvdemo-0003.png");
  EXPECT_EQ(SaveScreenshot(second.data()), "qvdemo-0005.png");
  ScreenshotReset();  // a new run counts from 1 again and still finds the free name
  screenshotState.directory = directory.string();
  EXPECT_EQ(SaveScreenshot(third.data()), "qvdemo-0006.png");
  testing::internal::GetCapturedStdout();
  for (const char* name : {"qvdemo-0001.png", "qvdemo-0002.png", "qvdemo-0004.png"}) {
    std::ifstream in(directory / name);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "keep") << name;
  }
  EXPECT_EQ(Read("qvdemo-0003.png"), Opaque(first));
  EXPECT_EQ(Read("qvdemo-0005.png"), Opaque(second));
  EXPECT_EQ(Read("qvdemo-0006.png"), Opaque(third));
  // Each picture was written whole beside its name first: nothing else is left in the folder.
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(directory)) entries += entry.path().filename().string().rfind("qvdemo-", 0) == 0;
  EXPECT_EQ(entries, size_t(std::distance(fs::directory_iterator(directory), fs::directory_iterator())));
}

// A link under a free-looking name, even one that leads nowhere, is a name taken: it is neither
// followed nor replaced.
TEST_F(ScreenshotTest, ALinkUnderANameIsNeitherFollowedNorReplaced) {
  fs::create_symlink("nowhere.png", directory / "qvdemo-0001.png");
  std::ofstream(directory / "target.png") << "keep";
  fs::create_symlink("target.png", directory / "qvdemo-0002.png");
  const std::vector<uint32_t> screen = Screen(7);
  testing::internal::CaptureStdout();
  EXPECT_EQ(SaveScreenshot(screen.data()), "qvdemo-0003.png");
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(fs::exists(directory / "nowhere.png"));
  EXPECT_EQ(fs::read_symlink(directory / "qvdemo-0001.png"), "nowhere.png");
  std::ifstream in(directory / "target.png");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "keep");
  EXPECT_EQ(Read("qvdemo-0003.png"), Opaque(screen));
}

TEST_F(ScreenshotTest, UnwritableDirectoryIsReportedAndLeavesNoFile) {
  screenshotState.directory = (directory / "missing").string();
  const std::vector<uint32_t> screen = Screen(4);
  testing::internal::CaptureStderr();
  EXPECT_EQ(SaveScreenshot(screen.data()), "");
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("qvdemo-0001.png"), std::string::npos) << message;
  EXPECT_TRUE(fs::is_empty(directory));
}
