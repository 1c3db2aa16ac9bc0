// Entry of the content generator: "qvcontent OUT.avi" writes the whole content pack to OUT.avi;
// "qvcontent --icon SIZE OUT.png" writes the program's icon.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "content/content_pack.h"
#include "content/icon.h"
#include "content/png_writer.h"

namespace {

// Writes through a temporary file in the same folder, renamed over the name once whole.
bool WriteWhole(const char* path, const std::vector<uint8_t>& bytes) {
  const std::string temporary = std::string(path) + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  bool ok = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file != nullptr) ok = std::fclose(file) == 0 && ok;
  if (!ok || std::rename(temporary.c_str(), path) != 0) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "qvcontent: cannot write %s\n", path);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--icon") == 0) {
    const int size = std::atoi(argv[2]);
    if (size < 16 || size > 1024) {
      std::fprintf(stderr, "qvcontent: the icon's size is 16 to 1024, not '%s'\n", argv[2]);
      return 2;
    }
    return WriteWhole(argv[3], EncodePng(DrawIcon(size))) ? 0 : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: qvcontent OUT.avi\n       qvcontent --icon SIZE OUT.png\n");
    return 2;
  }
  const auto begin = std::chrono::steady_clock::now();
  if (!GenerateContentPack(argv[1])) return 1;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("qvcontent: wrote %s in %.2f s\n", argv[1], seconds);
  return 0;
}
