// The zip archive of the content pack, written through minizip's zip API with fixed member dates.
#include "content/zip_writer.h"

#include <zip.h>

#include <cstdio>

namespace {
// Every member carries 2001-01-01 12:00:00 in DOS form, so the archive does not depend on the clock.
constexpr uLong FIXED_DOS_DATE = (uLong(2001 - 1980) << 25) | (1ul << 21) | (1ul << 16) | (12ul << 11);
constexpr int COMPRESSION_LEVEL = 1;  // fastest: the pictures are deflated already
}  // namespace

bool WriteZipArchive(const std::string& path, const std::vector<ContentFile>& files) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) {
    std::fprintf(stderr, "qvcontent: cannot create %s\n", path.c_str());
    return false;
  }
  bool ok = true;
  for (const ContentFile& file : files) {
    zip_fileinfo info{};
    info.dosDate = FIXED_DOS_DATE;
    if (zipOpenNewFileInZip(zip, file.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                            file.deflate ? Z_DEFLATED : 0, file.deflate ? COMPRESSION_LEVEL : 0) != ZIP_OK ||
        zipWriteInFileInZip(zip, file.bytes.data(), unsigned(file.bytes.size())) != ZIP_OK ||
        zipCloseFileInZip(zip) != ZIP_OK) {
      std::fprintf(stderr, "qvcontent: cannot write %s into %s\n", file.name.c_str(), path.c_str());
      ok = false;
      break;
    }
  }
  if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
  return ok;
}
