// Screenshots: the screen buffer written to a numbered PNG file that never replaces an earlier one.
#pragma once

#include <cstdint>
#include <string>

struct ScreenshotState {
  std::string directory;  // where the files go; empty is the working directory
  int nextNumber = 1;     // the first number tried by the next screenshot
};
extern ScreenshotState screenshotState;

void ScreenshotReset();

// Writes the WIDTH x SCREEN_HEIGHT screen buffer to the first free "qvdemo-NNNN.png" (from 0001;
// an existing file is never opened for writing) and says its name on standard output. Returns the
// file's name, or an empty string after a line on standard error when nothing could be written.
std::string SaveScreenshot(const uint32_t* screen);
