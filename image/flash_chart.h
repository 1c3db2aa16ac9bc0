// The flash report's chart: mean luminance over time of the whole picture and of one window, with
// the seconds that flash shaded and the window's changes marked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/image.h"

constexpr int FLASH_CHART_WIDTH = 1200;
constexpr int FLASH_CHART_HEIGHT = 400;

struct FlashChartData {
  double fps = 60;
  double startSeconds = 0;          // the time of frame 0
  std::vector<float> frame;         // the whole picture's mean luminance, frame by frame
  std::vector<float> window;        // the window's, frame by frame (may be empty)
  std::vector<uint32_t> changes;    // frames where a change of the window completed
  std::vector<bool> flashSeconds;   // seconds with a general flash in some window
  std::vector<bool> redSeconds;     // seconds with a red flash in some window
  double limit = 0;                 // a horizontal mark above the window's lowest value, 0: none
  std::string title;
};

// Draws the chart into an image of FLASH_CHART_WIDTH x FLASH_CHART_HEIGHT pixels.
void DrawFlashChart(Image image, const FlashChartData& data);
