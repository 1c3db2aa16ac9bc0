// Opening a zip archive for minizip on a descriptor checked to be a regular file, never waiting.
#include "base/zip_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// minizip's open callback: the standard stdio functions do the rest on the FILE returned here.
// opaque is the caller's ZipOpenFault, read only here, while unzOpen2_64 runs.
voidpf ZCALLBACK OpenRegular(voidpf opaque, const void* filename, int mode) {
  ZipOpenFault& fault = *static_cast<ZipOpenFault*>(opaque);
  fault = ZipOpenFault::MISSING;
  if (filename == nullptr || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) {
    return nullptr;
  }
  const int fd = ::open(static_cast<const char*>(filename), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    fault = ZipOpenFault::NOT_REGULAR;
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    ::close(fd);
    return nullptr;
  }
  // Opened: whatever fails from here on is the contents.
  fault = ZipOpenFault::NOT_ZIP;
  return file;
}

}  // namespace

unzFile OpenZip(const char* path, ZipOpenFault* fault) {
  ZipOpenFault why = ZipOpenFault::MISSING;
  zlib_filefunc64_def functions{};
  fill_fopen64_filefunc(&functions);
  functions.zopen64_file = OpenRegular;
  functions.opaque = &why;
  unzFile zip = unzOpen2_64(path, &functions);
  if (zip != nullptr) why = ZipOpenFault::NONE;
  if (fault != nullptr) *fault = why;
  return zip;
}

std::vector<std::string> ZipMemberNames(const char* path) {
  std::vector<std::string> names;
  unzFile zip = OpenZip(path);
  if (zip == nullptr) return names;
  for (int result = unzGoToFirstFile(zip); result == UNZ_OK; result = unzGoToNextFile(zip)) {
    char name[512];
    if (unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK) {
      names.emplace_back(name);
    }
  }
  unzClose(zip);
  return names;
}
