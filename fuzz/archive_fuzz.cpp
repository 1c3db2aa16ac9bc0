// Fuzz target: the data archive opened on a zip made of the input, and every member read whole.
#include <unistd.h>
#include <unzip.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "base/data_archive.h"

namespace {

// The archive is opened by file name, so the input goes to a scratch file of this process.
std::string ScratchPath() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr && dir[0] != '\0' ? dir : "/tmp") + "/qv_archive_fuzz_" +
         std::to_string(getpid()) + ".zip";
}

constexpr int MAX_MEMBERS_READ = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = ScratchPath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  const bool written = std::fwrite(data, 1, size, file) == size;
  std::fclose(file);
  if (!written) return 0;

  DataArchiveReset();
  fuzz::RunGuarded([&] {
    if (dataArchive.Open(path.c_str()) == 0) return;
    // Member names as the archive lists them, then one name that is not there.
    unzFile zip = static_cast<unzFile>(dataArchive.handle);
    std::string names[MAX_MEMBERS_READ];
    int count = 0;
    for (int result = unzGoToFirstFile(zip); result == UNZ_OK && count < MAX_MEMBERS_READ;
         result = unzGoToNextFile(zip)) {
      char name[256] = {};
      if (unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) !=
          UNZ_OK) {
        break;
      }
      names[count++] = name;
    }
    for (int i = 0; i < count; ++i) {
      MemChunk chunk = dataArchive.Read(names[i].c_str());
      // What a loader would see: size bytes, all of them readable.
      if (chunk.size < 0 || (chunk.size > 0 && chunk.data == nullptr)) __builtin_trap();
      volatile uint8_t sum = 0;
      for (int32_t k = 0; k < chunk.size; k += 4096) sum = sum + chunk.data[size_t(k)];
      if (chunk.size > 0) sum = sum + chunk.data[size_t(chunk.size) - 1];
    }
    MemChunk missing = dataArchive.Read("no such member.bin");
    if (missing.size != 0) __builtin_trap();
  });
  DataArchiveReset();
  return 0;
}
