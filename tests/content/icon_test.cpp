// The program's icon as the build draws it: its size, a transparent outside and an opaque, varied
// inside, the same bytes from every run.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

// The icon the build wrote into its binary folder; both tests skip rather than fail when it is
// absent.
const std::string ICON = std::string(QV_BINARY_DIR) + "/qvdemo.png";

TEST(Icon, IsASquareWithATransparentOutsideAndAPictureInside) {
  if (!std::filesystem::exists(ICON)) GTEST_SKIP() << "the icon is not built";
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, ICON.c_str()));
  // Setting the format after the header is read makes libpng convert whatever the file stores to
  // 8-bit RGBA, so every pixel below is four bytes.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
  ASSERT_EQ(image.width, 256u);
  ASSERT_EQ(image.height, 256u);
  // Row-major lookup of the fourth byte: pixel (1, 1) reads byte (1 * 256 + 1) * 4 + 3 = 1031.
  auto alpha = [&](int x, int y) { return rgba[(size_t(y) * 256 + x) * 4 + 3]; };
  for (auto [x, y] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}}) EXPECT_EQ(alpha(x, y), 0) << x << "," << y;
  std::set<uint32_t> colours;
  // The central square from 40 to 215 on both axes (176 x 176 pixels) must be fully opaque.
  for (int y = 40; y < 216; ++y) {
    for (int x = 40; x < 216; ++x) {
      EXPECT_EQ(alpha(x, y), 255) << x << "," << y;
      const uint8_t* p = &rgba[(size_t(y) * 256 + x) * 4];
      // Colours packed as RGB in 24 bits so the set counts distinct ones; over 500 among 30976
      // pixels rules out a flat fill.
      colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  }
  EXPECT_GT(colours.size(), 500u);
}

TEST(Icon, TheGeneratorDrawsTheSameBytesEveryTime) {
  const std::string generator = std::string(QV_BINARY_DIR) + "/qvcontent";
  if (!std::filesystem::exists(ICON) || !std::filesystem::exists(generator)) GTEST_SKIP() << "not built";
  testsupport::TempFolder folder;
  const std::string again = folder / "again.png";
  ASSERT_EQ(std::system((generator + " --icon 256 " + again).c_str()), 0);
  EXPECT_EQ(testsupport::ReadBytes(again), testsupport::ReadBytes(ICON));
  // A successful run leaves no ".tmp" file beside its output.
  EXPECT_FALSE(std::filesystem::exists(again + ".tmp"));
  // A size out of range is refused and writes nothing.
  EXPECT_NE(std::system((generator + " --icon 4 " + (folder / "tiny.png") + " 2>/dev/null").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "tiny.png"));
}

}  // namespace
