// Entry of the manual-page writer: "qvmanpage OUT" writes qvdemo(6) for this build into OUT.
#include <cstdio>
#include <string>

#include "app/man_page.h"

int main(int argc, char** argv) {
  // Exactly two arguments are needed, the output path and the pack folder, which the FILES section
  // names.
  if (argc != 3) {
    std::fprintf(stderr, "usage: qvmanpage OUT PACK_FOLDER\n");
    return 2;
  }
  const std::string page = ManPage(QV_VERSION, argv[2]);
  // The page is written to OUT.tmp and renamed onto OUT only after every byte was written and the
  // file closed without error. On any failure the temporary is removed and OUT is not renamed
  // over.
  const std::string temporary = std::string(argv[1]) + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  bool ok = file != nullptr && std::fwrite(page.data(), 1, page.size(), file) == page.size();
  // The result of fclose is checked too, since buffered data can fail to be written only when the
  // file is closed.
  if (file != nullptr) ok = std::fclose(file) == 0 && ok;
  if (!ok || std::rename(temporary.c_str(), argv[1]) != 0) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "qvmanpage: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
