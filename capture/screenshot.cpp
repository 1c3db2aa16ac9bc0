// Screenshots into numbered PNG files, each written whole beside its name and linked to a free one.
#include "capture/screenshot.h"

#include <algorithm>
#include <cstdio>

#include "base/replacing_file.h"
#include "image/png_writer.h"

ScreenshotState screenshotState;

namespace {

constexpr int LAST_NUMBER = 9999;

}  // namespace

void ScreenshotReset() { screenshotState = ScreenshotState{}; }

std::string SaveScreenshot(const uint32_t* screen) {
  auto pathOf = [](int number, std::string& name) {
    char text[32];
    std::snprintf(text, sizeof text, "qvdemo-%04d.png", number);
    name = text;
    return screenshotState.directory.empty() ? name : screenshotState.directory + "/" + name;
  };
  std::string name;
  std::string path = pathOf(std::min(screenshotState.nextNumber, LAST_NUMBER), name);
  // The picture is written whole to a new file first, and then takes the first free name: no one
  // ever sees half a screenshot, and a file made by anyone in the meantime survives.
  ReplacingFile file;
  std::string error;
  if (!file.Open(path, error)) {
    std::fprintf(stderr, "qvdemo: cannot write the screenshot: %s\n", error.c_str());
    return {};
  }
  if (!WriteScreenPng(file.stream(), screen, 6)) {
    std::fprintf(stderr, "qvdemo: writing the screenshot %s failed\n", path.c_str());
    return {};
  }
  for (int number = screenshotState.nextNumber; number <= LAST_NUMBER; ++number) {
    path = pathOf(number, name);
    bool exists = false;
    if (!file.CommitNew(path, error, exists)) {
      if (exists) continue;
      std::fprintf(stderr, "qvdemo: cannot write the screenshot: %s\n", error.c_str());
      return {};
    }
    screenshotState.nextNumber = number + 1;
    std::printf("Screenshot %s\n", name.c_str());
    std::fflush(stdout);
    return name;
  }
  std::fprintf(stderr, "qvdemo: no free screenshot name left (qvdemo-0001.png to qvdemo-%04d.png exist)\n",
               LAST_NUMBER);
  return {};
}
