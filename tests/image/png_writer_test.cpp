// PNG writing: what libpng reads back is the image, with or without its alpha; bad input is refused.
#include "image/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file decoded by libpng's simplified reader into ARGB words (alpha 0xFF when the file has none).
struct Decoded {
  bool ok = false;
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  std::vector<uint32_t> pixels;
};

Decoded ReadPng(const std::string& path) {
  Decoded out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return out;
  out.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_BGRA;  // little-endian memory order of an ARGB word
  out.width = int(image.width);
  out.height = int(image.height);
  out.pixels.resize(size_t(image.width) * image.height);
  out.ok = png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
  return out;
}

std::vector<uint32_t> RandomPixels(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> pixels(count);
  for (uint32_t& p : pixels) p = random();
  return pixels;
}

std::string TempPath(const char* name) {
  return (fs::temp_directory_path() / (std::string("qv_") + std::to_string(getpid()) + "_" + name)).string();
}

}  // namespace

TEST(PngWriter, WhatIsReadBackIsTheImage) {
  struct Case {
    int width, height, hasAlpha;
  };
  const Case cases[] = {{1, 1, 0}, {1, 1, 1}, {3, 2, 0}, {17, 5, 1}, {WIDTH, 3, 0}};
  const std::string path = TempPath("round_trip.png");
  for (const Case& c : cases) {
    std::vector<uint32_t> pixels = RandomPixels(size_t(c.width) * c.height, uint32_t(c.width * 31 + c.height));
    Image image{c.width, c.height, pixels.data(), c.hasAlpha};
    ASSERT_TRUE(WritePng(path.c_str(), image)) << c.width << "x" << c.height;
    Decoded read = ReadPng(path);
    ASSERT_TRUE(read.ok) << c.width << "x" << c.height;
    ASSERT_EQ(read.width, c.width);
    ASSERT_EQ(read.height, c.height);
    EXPECT_EQ(read.hasAlpha, c.hasAlpha != 0);
    // Without the alpha flag the alpha byte is dropped, never written as a channel.
    const uint32_t mask = c.hasAlpha != 0 ? 0xFFFFFFFFu : 0x00FFFFFFu;
    for (size_t i = 0; i < pixels.size(); ++i) {
      ASSERT_EQ(read.pixels[i] & mask, pixels[i] & mask) << c.width << "x" << c.height << " pixel " << i;
    }
  }
  fs::remove(path);
}

TEST(PngWriter, ScreenBufferIsWrittenWhole) {
  std::vector<uint32_t> screen = RandomPixels(size_t(WIDTH) * SCREEN_HEIGHT, 7);
  const std::string path = TempPath("screen.png");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(WriteScreenPng(file, screen.data(), 1));
  std::fclose(file);
  Decoded read = ReadPng(path);
  fs::remove(path);
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.width, WIDTH);
  EXPECT_EQ(read.height, SCREEN_HEIGHT);
  EXPECT_FALSE(read.hasAlpha);
  for (size_t i = 0; i < screen.size(); ++i) ASSERT_EQ(read.pixels[i], screen[i] | 0xFF000000u) << i;
}

TEST(PngWriter, RefusesWhatCannotBeWritten) {
  uint32_t pixel = 0;
  const std::string path = TempPath("refused.png");
  EXPECT_FALSE(WritePng(path.c_str(), Image{0, 4, &pixel, 0}));
  EXPECT_FALSE(WritePng(path.c_str(), Image{4, 0, &pixel, 0}));
  EXPECT_FALSE(WritePng(path.c_str(), Image{1, 1, nullptr, 0}));
  EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", Image{1, 1, &pixel, 0}));
  // A stream that cannot take the bytes is reported, not mistaken for success.
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (full != nullptr) {
    std::vector<uint32_t> pixels = RandomPixels(64 * 64, 3);
    EXPECT_FALSE(WritePng(full, Image{64, 64, pixels.data(), 0}));
    std::fclose(full);
  }
  fs::remove(path);
}
