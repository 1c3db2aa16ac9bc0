// PNG encoding through libpng's write API into a byte vector: no time chunk, fixed compression.
#include "content/png_writer.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>

static void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
  // The io pointer is the vector handed to png_set_write_fn, so every chunk libpng emits is
  // appended to that one buffer in order.
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Output goes to memory, so there is nothing to flush.
static void FlushNothing(png_structp) {}

// The libpng calls; kept apart from every C++ object so the error jump clobbers nothing.
static bool WriteRows(png_structp png, png_infop info, std::vector<uint8_t>* out, int width, int height,
                      bool alpha, png_bytep* rows) {
  // libpng jumps back here on any error during the calls below, and the function then reports
  // failure by returning false.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, WriteToVector, FlushNothing);
  png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // A fixed compression level keeps the encoded bytes the same from run to run.
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

std::vector<uint8_t> EncodePng(const Picture& picture) {
  const int channels = picture.hasAlpha ? 4 : 3;
  // Pixels are packed row by row with no padding, 3 or 4 bytes each, matching the colour type
  // chosen in WriteRows.
  std::vector<uint8_t> rows(size_t(picture.width) * picture.height * channels);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const Colour& c = picture.At(x, y);
      uint8_t* p = &rows[(size_t(y) * picture.width + x) * channels];
      p[0] = ToByte(c.r);
      p[1] = ToByte(c.g);
      p[2] = ToByte(c.b);
      if (channels == 4) p[3] = ToByte(c.a);
    }
  }
  std::vector<png_bytep> rowPointers(size_t(picture.height));
  // Each row pointer points into `rows`, which must stay alive until the write has finished.
  for (int y = 0; y < picture.height; ++y) rowPointers[size_t(y)] = &rows[size_t(y) * picture.width * channels];

  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool ok = png && info &&
                  WriteRows(png, info, &out, picture.width, picture.height, picture.hasAlpha, rowPointers.data());
  // Destruction runs on both success and failure; info is passed only when it was created.
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!ok) {
    // Encoding failure ends the whole program with status 1 instead of returning an empty vector.
    std::fprintf(stderr, "qvcontent: libpng failed to encode a picture\n");
    std::exit(1);
  }
  return out;
}
