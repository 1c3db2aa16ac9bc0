// Test helper: writes a small PNG into memory with libpng, from rows already packed for its format.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct PngLayout {
  int width = 1;
  int height = 1;
  int colourType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<png_color> palette;   // colour type 3
  std::vector<uint8_t> paletteAlpha;  // tRNS of a palette image
  bool greyTransparent = false;     // tRNS of a grey image
  uint16_t greyTransparentValue = 0;
  std::vector<std::string> rows;    // height rows, each packed as the format says (16 bits big-endian)
};

inline void PngAppend(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

inline void PngNoFlush(png_structp) {}

// The PNG file as bytes; empty if libpng refused.
inline std::string WritePng(const PngLayout& layout) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rowPointers;
  for (const std::string& row : layout.rows) {
    rowPointers.push_back(reinterpret_cast<png_bytep>(const_cast<char*>(row.data())));
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::string();
  }
  png_set_write_fn(png, &out, PngAppend, PngNoFlush);
  png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!layout.palette.empty()) {
    png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
  }
  if (!layout.paletteAlpha.empty()) {
    png_set_tRNS(png, info, layout.paletteAlpha.data(), static_cast<int>(layout.paletteAlpha.size()), nullptr);
  }
  png_color_16 grey = {};
  if (layout.greyTransparent) {
    grey.gray = layout.greyTransparentValue;
    png_set_tRNS(png, info, nullptr, 0, &grey);
  }
  png_write_info(png, info);
  png_write_image(png, rowPointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace testsupport
