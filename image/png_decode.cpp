// PNG decoding through libpng into ARGB images.
#include "image/png_decode.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/mem_reader.h"
#include "base/fatal.h"

namespace {

// Everything the decoder touches between setjmp and a possible longjmp lives here, in memory that
// the jump does not make indeterminate, and none of it has a destructor.
struct PngWork {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_infop endInfo = nullptr;
  MemChunk* input = nullptr;
  Image image;
  png_bytepp rowPointers = nullptr;
  int colourType = 0;
  int hasAlpha = 0;
};

// libpng pulls the file through ReadMem. A short read means the file ended early: it is reported
// as a read error so that libpng never works on bytes it was not given.
void ReadCallback(png_structp png, png_bytep dest, png_size_t length) {
  MemChunk* chunk = static_cast<MemChunk*>(png_get_io_ptr(png));
  if (length > static_cast<png_size_t>(INT32_MAX)) png_error(png, "Read Error");
  int32_t copied = 0;
  ReadMem(*chunk, dest, static_cast<int32_t>(length), &copied);
  if (static_cast<png_size_t>(copied) != length) png_error(png, "Read Error");
}

// Reads header and pixels straight into work->image: libpng's transformations leave every pixel as
// the four bytes of its ARGB word in the machine's byte order, so each row is the image's own row.
// Returns false when libpng reported an error.
bool ReadPngRows(PngWork* work) {
  if (setjmp(png_jmpbuf(work->png))) return false;
  png_structp png = work->png;
  png_infop info = work->info;
  png_set_read_fn(png, work->input, ReadCallback);
  // Refused inside png_read_info, before any allocation of ours.
  png_set_user_limits(png, PNG_MAX_SIDE, PNG_MAX_SIDE);
  // libpng takes a buffer of a chunk's declared length (up to 2 GiB) for some ancillary chunks
  // before reading them. None but tRNS changes the decoded pixels, so the others are skipped
  // unread, and any buffer for one chunk is capped.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT,
                              reinterpret_cast<png_const_bytep>("tRNS"), 1);
  png_set_chunk_malloc_max(png, PNG_MAX_CHUNK_BYTES);
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
  if (width == 0 || height == 0 || width > PNG_MAX_SIDE || height > PNG_MAX_SIDE) {
    png_error(png, "Image too large");
  }
  work->colourType = colourType;

  work->image = ImageCreate(static_cast<int>(width), static_cast<int>(height));
  if (work->image.pixels == nullptr) {
    ShowMessageBox("PNG:  Out of Memory", " ");
    png_error(png, "Out of Memory");
  }
  const size_t rowBytes = size_t(width) * 4;
  work->rowPointers = new (std::nothrow) png_bytep[height];
  if (work->rowPointers == nullptr) png_error(png, "Out of Memory");
  png_bytep pixels = reinterpret_cast<png_bytep>(work->image.pixels);
  for (png_uint_32 y = 0; y < height; ++y) work->rowPointers[y] = pixels + rowBytes * y;

  if (bitDepth == 16) png_set_strip_16(png);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  switch (colourType) {
    case PNG_COLOR_TYPE_PALETTE:
      png_set_palette_to_rgb(png);
      if (transparency) png_set_tRNS_to_alpha(png);
      break;
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
      if (colourType == PNG_COLOR_TYPE_GRAY && transparency) png_set_tRNS_to_alpha(png);
      png_set_gray_to_rgb(png);
      break;
    default:
      break;
  }
  const bool alphaChannel = colourType == PNG_COLOR_TYPE_RGB_ALPHA ||
                            colourType == PNG_COLOR_TYPE_GRAY_ALPHA ||
                            (transparency && (colourType == PNG_COLOR_TYPE_PALETTE ||
                                              colourType == PNG_COLOR_TYPE_GRAY));
  // ARGB words as bytes: B, G, R, A on a little-endian machine, A, R, G, B on a big-endian one.
  // True colour keeps ignoring a transparency chunk: an opaque filler in the alpha byte.
  if constexpr (std::endian::native == std::endian::little) {
    png_set_bgr(png);
    if (!alphaChannel) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  } else {
    png_set_swap_alpha(png);
    if (!alphaChannel) png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
  }
  work->hasAlpha = alphaChannel ? 1 : 0;
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != rowBytes) png_error(png, "Unexpected row layout");

  png_read_image(png, work->rowPointers);
  png_read_end(png, work->endInfo);
  return true;
}

void FreeRows(PngWork& work) {
  delete[] work.rowPointers;
  work.rowPointers = nullptr;
}

}  // namespace

Image DecodePng(MemChunk chunk) {
  PngWork work;
  work.input = &chunk;
  work.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, const_cast<char*>("somefile"), nullptr,
                                    nullptr);
  if (work.png != nullptr) work.info = png_create_info_struct(work.png);
  if (work.png != nullptr) work.endInfo = png_create_info_struct(work.png);
  if (work.png == nullptr || work.info == nullptr || work.endInfo == nullptr) {
    ShowMessageBox("PNG:  Out of Memory", " ");
    png_destroy_read_struct(work.png != nullptr ? &work.png : nullptr,
                            work.info != nullptr ? &work.info : nullptr,
                            work.endInfo != nullptr ? &work.endInfo : nullptr);
    return Image{};
  }

  const bool ok = ReadPngRows(&work);
  png_destroy_read_struct(&work.png, &work.info, &work.endInfo);
  if (!ok) {
    std::printf("%s", chunk.name.c_str());
    std::fflush(stdout);
    FreeRows(work);
    ImageFree(work.image);
    return Image{};
  }

  Image image = work.image;
  FreeRows(work);
  chunk.data.reset();
  image.hasAlpha = work.hasAlpha;
  return image;
}
