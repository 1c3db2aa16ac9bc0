// Test helper: a PNG file read by libpng's simplified reader into ARGB words, with no part of the
// program in between.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct PngPixels {
  bool ok = false;
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  std::vector<uint32_t> pixels;  // alpha 0xFF when the file has none
};

inline PngPixels ReadPngFile(const std::string& path) {
  PngPixels out;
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

}  // namespace testsupport
