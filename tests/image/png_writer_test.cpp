// PNG writing: what libpng reads back is the image, with or without its alpha; bad input is refused.
#include "image/png_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/png_reader.h"
#include "tests/support/random_pixels.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::PngPixels;
using testsupport::RandomPixels;
using testsupport::ReadPngFile;
using testsupport::TempFolder;

}  // namespace

// Every case writes to the same path, so each write replaces the file left by the one before; the
// sizes cover a single pixel with and without alpha, odd sizes, and a row as wide as WIDTH.
TEST(PngWriter, WhatIsReadBackIsTheImage) {
  struct Case {
    int width, height, hasAlpha;
  };
  const Case cases[] = {{1, 1, 0}, {1, 1, 1}, {3, 2, 0}, {17, 5, 1}, {WIDTH, 3, 0}};
  TempFolder folder;
  const std::string path = folder / "round_trip.png";
  for (const Case& c : cases) {
    // The seed comes from the size, so each case gets its own pixels: 17x5 seeds with 17 * 31 + 5
    // = 532. The top byte is random as well, so an image without alpha must keep it out of the
    // file.
    std::vector<uint32_t> pixels = RandomPixels(size_t(c.width) * c.height, uint32_t(c.width * 31 + c.height));
    Image image{c.width, c.height, pixels.data(), c.hasAlpha};
    ASSERT_TRUE(WritePng(path.c_str(), image)) << c.width << "x" << c.height;
    PngPixels read = ReadPngFile(path);
    ASSERT_TRUE(read.ok) << c.width << "x" << c.height;
    ASSERT_EQ(read.width, c.width);
    ASSERT_EQ(read.height, c.height);
    EXPECT_EQ(read.hasAlpha, c.hasAlpha != 0);
    // Without the alpha flag the alpha byte is dropped, never written as a channel.
    const uint32_t mask = c.hasAlpha != 0 ? 0xFFFFFFFFu : 0x00FFFFFFu;
    // Pixels are compared in storage order, so rows must also read back in the order they were
    // written.
    for (size_t i = 0; i < pixels.size(); ++i) {
      ASSERT_EQ(read.pixels[i] & mask, pixels[i] & mask) << c.width << "x" << c.height << " pixel " << i;
    }
  }
}

TEST(PngWriter, ScreenBufferIsWrittenWhole) {
  std::vector<uint32_t> screen = RandomPixels(size_t(WIDTH) * SCREEN_HEIGHT, 7);
  TempFolder folder;
  const std::string path = folder / "screen.png";
  // WriteScreenPng takes an open stream rather than a path, so the test opens and closes the file
  // itself.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(WriteScreenPng(file, screen.data(), 1));
  // The stream is closed before the read-back so that buffered bytes reach the file.
  std::fclose(file);
  PngPixels read = ReadPngFile(path);
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.width, WIDTH);
  EXPECT_EQ(read.height, SCREEN_HEIGHT);
  EXPECT_FALSE(read.hasAlpha);
  // An RGB file reads back fully opaque, so each pixel must equal the screen's colour with its
  // random top byte replaced by 0xFF.
  for (size_t i = 0; i < screen.size(); ++i) ASSERT_EQ(read.pixels[i], screen[i] | 0xFF000000u) << i;
}

TEST(PngWriter, RefusesWhatCannotBeWritten) {
  uint32_t pixel = 0;
  TempFolder folder;
  const std::string path = folder / "refused.png";
  // Zero width, zero height and a null pixel pointer must each make WritePng return false.
  EXPECT_FALSE(WritePng(path.c_str(), Image{0, 4, &pixel, 0}));
  EXPECT_FALSE(WritePng(path.c_str(), Image{4, 0, &pixel, 0}));
  EXPECT_FALSE(WritePng(path.c_str(), Image{1, 1, nullptr, 0}));
  EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", Image{1, 1, &pixel, 0}));
  // A stream that cannot take the bytes is reported, not mistaken for success.
  std::FILE* full = std::fopen("/dev/full", "wb");
  // Every write to /dev/full fails for lack of space; where that device does not exist, this check
  // is skipped.
  if (full != nullptr) {
    std::vector<uint32_t> pixels = RandomPixels(64 * 64, 3);
    EXPECT_FALSE(WritePng(full, Image{64, 64, pixels.data(), 0}));
    std::fclose(full);
  }
}
