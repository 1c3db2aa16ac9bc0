// Entry of the content generator: "qvcontent OUT.avi" writes the whole content pack to OUT.avi.
#include <chrono>
#include <cstdio>

#include "content/content_pack.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qvcontent OUT.avi\n");
    return 2;
  }
  const auto begin = std::chrono::steady_clock::now();
  if (!GenerateContentPack(argv[1])) return 1;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("qvcontent: wrote %s in %.2f s\n", argv[1], seconds);
  return 0;
}
