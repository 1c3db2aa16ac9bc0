// Writing an ARGB picture to a PNG file through libpng.
#include "image/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace {

// The screen buffer keeps alpha 0 in its black bands and the frame's alpha is not part of the
// picture, so pictures are written as RGB; the channel order of ARGB in memory (B, G, R, A on a
// little-endian machine) is undone row by row.
void ArgbRowToRgb(const uint32_t* argb, int width, png_byte* rgb) {
  for (int x = 0; x < width; ++x) {
    uint32_t p = argb[x];
    rgb[3 * x + 0] = png_byte(p >> 16);
    rgb[3 * x + 1] = png_byte(p >> 8);
    rgb[3 * x + 2] = png_byte(p);
  }
}

}  // namespace

bool WritePng(const char* path, const uint32_t* argb, int width, int height) {
  if (argb == nullptr || width <= 0 || height <= 0 || width > (1 << 20) || height > (1 << 20)) return false;
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(size_t(width) * 3);
  // Written after setjmp and read after a long jump out of libpng.
  volatile bool ok = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    // Frames are written by the thousand: fast compression matters more than the last few bytes.
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      ArgbRowToRgb(argb + size_t(y) * size_t(width), width, row.data());
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  if (std::fclose(file) != 0) ok = false;
  if (!ok) std::remove(path);
  return ok;
}
