// Screenshots into numbered PNG files, each created exclusively so no earlier file is replaced.
#include "capture/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "image/png_writer.h"

ScreenshotState screenshotState;

namespace {

constexpr int LAST_NUMBER = 9999;

}  // namespace

void ScreenshotReset() { screenshotState = ScreenshotState{}; }

std::string SaveScreenshot(const uint32_t* screen) {
  for (int number = screenshotState.nextNumber; number <= LAST_NUMBER; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "qvdemo-%04d.png", number);
    std::string path = screenshotState.directory.empty() ? name : screenshotState.directory + "/" + name;
    // "x": the open fails when the file exists, so a file made by anyone in the meantime survives.
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (file == nullptr) {
      if (errno == EEXIST) continue;
      std::fprintf(stderr, "qvdemo: cannot write the screenshot %s: %s\n", path.c_str(), std::strerror(errno));
      return {};
    }
    bool ok = WriteScreenPng(file, screen, 6);
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
      std::remove(path.c_str());
      std::fprintf(stderr, "qvdemo: writing the screenshot %s failed\n", path.c_str());
      return {};
    }
    screenshotState.nextNumber = number + 1;
    std::printf("Screenshot %s\n", name);
    std::fflush(stdout);
    return name;
  }
  std::fprintf(stderr, "qvdemo: no free screenshot name left (qvdemo-0001.png to qvdemo-%04d.png exist)\n",
               LAST_NUMBER);
  return {};
}
