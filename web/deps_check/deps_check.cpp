// Smoke check of the WebAssembly zlib, minizip, libpng and expat: one zip in memory, read back.
//
// Writes a PNG with libpng and an XML text, packs both into a zip with minizip (deflate through
// zlib) in the in-memory file system, opens the zip again, and decodes the PNG from memory through a
// read callback and the XML with expat; a PNG cut in half and broken XML must be refused. Prints
// "deps_check: ok" and exits 0 when every value read back is the one written.
#include <expat.h>
#include <png.h>
#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int failures = 0;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "deps_check: FAILED: %s\n", what);
    ++failures;
  }
}

constexpr int kSide = 16;

uint32_t Pixel(int x, int y) { return 0xff000000u | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | uint32_t(x ^ y); }

void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

std::vector<uint8_t> EncodePng() {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(kSide * 4);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      uint32_t p = Pixel(x, y);
      row[x * 4 + 0] = uint8_t(p >> 16);
      row[x * 4 + 1] = uint8_t(p >> 8);
      row[x * 4 + 2] = uint8_t(p);
      row[x * 4 + 3] = uint8_t(p >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct Reader {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};

void ReadBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (size > reader->bytes->size() - reader->at) png_error(png, "read past the end");
  std::memcpy(data, reader->bytes->data() + reader->at, size);
  reader->at += size;
}

// A refusal is expected in one case: leave the message out and go back to the setjmp.
void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Decodes through a read callback, as the show reads its textures from the archive.
bool DecodePngMatches(const std::vector<uint8_t>& bytes) {
  Reader reader{&bytes};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> pixels;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, ReadBytes);
  png_read_info(png, info);
  bool ok = png_get_image_width(png, info) == kSide && png_get_image_height(png, info) == kSide &&
            png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB_ALPHA;
  pixels.resize(size_t(kSide) * kSide * 4);
  std::vector<png_bytep> rows(kSide);
  for (int y = 0; y < kSide; ++y) rows[y] = pixels.data() + y * kSide * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const uint8_t* p = rows[y] + x * 4;
      uint32_t argb = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      ok = ok && argb == Pixel(x, y);
    }
  }
  return ok;
}

struct XmlCount {
  int objects = 0;
  std::string lastName;
};

void StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* count = static_cast<XmlCount*>(data);
  if (std::strcmp(name, "object") != 0) return;
  ++count->objects;
  for (int i = 0; attributes[i] != nullptr; i += 2) {
    if (std::strcmp(attributes[i], "name") == 0) count->lastName = attributes[i + 1];
  }
}

bool AddToZip(zipFile zip, const char* name, const void* data, size_t size) {
  zip_fileinfo info{};
  if (zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9) != ZIP_OK) return false;
  bool ok = zipWriteInFileInZip(zip, data, unsigned(size)) == ZIP_OK;
  return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

std::vector<uint8_t> ReadFromZip(unzFile zip, const char* name) {
  std::vector<uint8_t> out;
  unz_file_info info{};
  if (unzLocateFile(zip, name, 1) != UNZ_OK) return out;
  if (unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return out;
  if (unzOpenCurrentFile(zip) != UNZ_OK) return out;
  out.resize(info.uncompressed_size);
  int got = unzReadCurrentFile(zip, out.data(), unsigned(out.size()));
  // unzCloseCurrentFile checks the CRC of what was read.
  if (unzCloseCurrentFile(zip) != UNZ_OK || got != int(out.size())) out.clear();
  return out;
}

}  // namespace

int main() {
  std::printf("deps_check: zlib %s, libpng %s, %s\n", zlibVersion(), png_get_libpng_ver(nullptr),
              XML_ExpatVersion());

  const char* digits = "123456789";
  Check(crc32(0, reinterpret_cast<const Bytef*>(digits), 9) == 0xCBF43926u, "zlib crc32 check value");

  std::vector<uint8_t> png = EncodePng();
  Check(png.size() > 8 && png_sig_cmp(png.data(), 0, 8) == 0, "libpng writes a PNG");

  std::string xml = "<scene>";
  for (int i = 0; i < 100; ++i) xml += "<object name=\"ball" + std::to_string(i) + "\" x=\"1.5\"/>";
  xml += "</scene>";

  const char* path = "/deps_check.zip";
  zipFile out = zipOpen(path, APPEND_STATUS_CREATE);
  Check(out != nullptr, "minizip creates a zip");
  if (out == nullptr) return 1;
  Check(AddToZip(out, "texture.png", png.data(), png.size()), "minizip stores texture.png");
  Check(AddToZip(out, "scene.xml", xml.data(), xml.size()), "minizip stores scene.xml");
  Check(zipClose(out, nullptr) == ZIP_OK, "minizip closes the zip");

  unzFile in = unzOpen(path);
  Check(in != nullptr, "minizip opens the zip");
  if (in == nullptr) return 1;
  unz_global_info global{};
  Check(unzGetGlobalInfo(in, &global) == UNZ_OK && global.number_entry == 2, "the zip holds two files");
  std::vector<uint8_t> pngBack = ReadFromZip(in, "texture.png");
  std::vector<uint8_t> xmlBack = ReadFromZip(in, "scene.xml");
  unzClose(in);
  Check(pngBack == png, "texture.png inflates to the bytes stored");
  Check(DecodePngMatches(pngBack), "libpng decodes the pixels written");
  // libpng reports a cut-off file through longjmp: it must come back here as a refusal.
  std::vector<uint8_t> cut(pngBack.begin(), pngBack.begin() + std::ptrdiff_t(pngBack.size() / 2));
  Check(!DecodePngMatches(cut), "libpng refuses a PNG cut in half");

  XmlCount count;
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &count);
  XML_SetStartElementHandler(parser, StartElement);
  bool parsed = XML_Parse(parser, reinterpret_cast<const char*>(xmlBack.data()), int(xmlBack.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  Check(parsed && count.objects == 100 && count.lastName == "ball99", "expat parses scene.xml");

  XML_Parser bad = XML_ParserCreate(nullptr);
  Check(XML_Parse(bad, "<scene><object></scene>", 23, 1) == XML_STATUS_ERROR, "expat refuses broken XML");
  XML_ParserFree(bad);

  if (failures != 0) return 1;
  std::printf("deps_check: ok\n");
  return 0;
}
