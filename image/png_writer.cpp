// PNG writing through libpng's write API, one converted row at a time.
#include "image/png_writer.h"

#include <png.h>

#include <vector>

namespace {

// The libpng calls; every C++ object lives in the caller, so the error jump skips no destructor.
bool WriteRows(png_structp png, png_infop info, std::FILE* file, const Image& image, int level,
               uint8_t* row) {
  // setjmp returns nonzero when libpng's error handler jumps back here. Then this returns false,
  // and the caller still destroys the structs.
  if (setjmp(png_jmpbuf(png))) return false;
  const bool alpha = image.hasAlpha != 0;
  png_init_io(png, file);
  // The PNG is 8 bits per channel, not interlaced, so each png_write_row call takes exactly one
  // image row.
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, level);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    const uint32_t* src = image.pixels + size_t(y) * size_t(image.width);
    uint8_t* dst = row;
    for (int x = 0; x < image.width; ++x) {
      // The ARGB word is written as bytes R, G, B, with A last only for RGBA, which is PNG's
      // channel order.
      const uint32_t p = src[x];
      *dst++ = uint8_t(p >> 16);
      *dst++ = uint8_t(p >> 8);
      *dst++ = uint8_t(p);
      if (alpha) *dst++ = uint8_t(p >> 24);
    }
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

bool WritePng(std::FILE* file, const Image& image, int compressionLevel) {
  if (file == nullptr || image.pixels == nullptr || image.width <= 0 || image.height <= 0) return false;
  // A level outside 0-9 falls back to 6; it does not fail.
  if (compressionLevel < 0 || compressionLevel > 9) compressionLevel = 6;
  // The buffer holds 4 or 3 bytes per pixel, the same count that WriteRows writes for each row.
  std::vector<uint8_t> row(size_t(image.width) * (image.hasAlpha != 0 ? 4 : 3));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // A missing info struct, which also covers a missing png struct, skips writing and gives false.
  bool ok = info != nullptr && WriteRows(png, info, file, image, compressionLevel, row.data());
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  // libpng's success does not mean that buffered bytes reached the file, so a failed flush or the
  // stream's error flag also gives false.
  return ok && std::fflush(file) == 0 && std::ferror(file) == 0;
}

bool WritePng(const char* path, const Image& image, int compressionLevel) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  bool ok = WritePng(file, image, compressionLevel);
  // fclose runs even when writing failed, and its own failure also gives false.
  return std::fclose(file) == 0 && ok;
}

bool WriteScreenPng(std::FILE* file, const uint32_t* screen, int compressionLevel) {
  // hasAlpha stays 0, so the screen is written as RGB.
  Image image;
  image.width = WIDTH;
  image.height = SCREEN_HEIGHT;
  image.pixels = const_cast<uint32_t*>(screen);  // only read
  return WritePng(file, image, compressionLevel);
}
