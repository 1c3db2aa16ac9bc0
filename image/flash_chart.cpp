// Drawing the flash report's chart: axes, shaded seconds, two series as vertical spans per column.
#include "image/flash_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "image/pixel_font.h"

namespace {

// The plot area: on a 1200 x 400 chart it spans x 40 to 1189 and y 40 to 370.
constexpr int LEFT = 40, RIGHT = FLASH_CHART_WIDTH - 10, TOP = 40, BOTTOM = FLASH_CHART_HEIGHT - 30;
constexpr uint32_t BACKGROUND = PackColour(24, 24, 28, 255);
constexpr uint32_t GRID = PackColour(60, 60, 66, 255);
constexpr uint32_t TEXT = PackColour(200, 200, 200, 255);
constexpr uint32_t FLASH_SHADE = PackColour(90, 30, 30, 255);
constexpr uint32_t RED_SHADE = PackColour(110, 20, 80, 255);
constexpr uint32_t FRAME_COLOUR = PackColour(170, 170, 170, 255);
constexpr uint32_t WINDOW_COLOUR = PackColour(255, 220, 40, 255);
constexpr uint32_t CHANGE_COLOUR = PackColour(255, 60, 60, 255);
constexpr uint32_t LIMIT_COLOUR = PackColour(80, 160, 255, 255);

// Draws inclusive of both ends in either order; PutPixel drops points outside the image.
void Column(Image image, int x, int y0, int y1, uint32_t colour) {
  if (y0 > y1) std::swap(y0, y1);
  for (int y = y0; y <= y1; ++y) PutPixel(image, x, y, colour);
}

// 0 maps to BOTTOM and 1 to TOP, with values outside clamped; 0.5 gives 370 - 165 = 205.
int YOf(double luminance) { return BOTTOM - int(std::lround(std::clamp(luminance, 0.0, 1.0) * (BOTTOM - TOP))); }

// Frames [first, last) of column x.
void FramesOf(int x, size_t frames, size_t& first, size_t& last) {
  // The frames are shared over the RIGHT - LEFT columns, and last is at least first + 1, so every
  // column covers a frame. At 575 frames (0.5 per column), columns LEFT+2 and LEFT+3 both show
  // frame 1.
  const double perColumn = double(frames) / double(RIGHT - LEFT);
  first = size_t(double(x - LEFT) * perColumn);
  last = std::max(first + 1, size_t(double(x - LEFT + 1) * perColumn));
}

void DrawSeries(Image image, const std::vector<float>& series, size_t frames, uint32_t colour) {
  if (series.empty()) return;
  int lastY = -1;
  for (int x = LEFT; x < RIGHT; ++x) {
    size_t first = 0, last = 0;
    FramesOf(x, frames, first, last);
    // Columns past the end of a series shorter than `frames` stay blank.
    if (first >= series.size()) break;
    last = std::min(last, series.size());
    const auto [low, high] = std::minmax_element(series.begin() + long(first), series.begin() + long(last));
    int top = YOf(*high), bottom = YOf(*low);
    // Joined to the column before, so that a jump shows as a line.
    if (lastY >= 0) top = std::min(top, lastY), bottom = std::max(bottom, lastY);
    Column(image, x, top, bottom, colour);
    // The join for the next column starts from this column's last frame.
    lastY = YOf(series[last - 1]);
  }
}

}  // namespace

void DrawFlashChart(Image image, const FlashChartData& data) {
  ImageFill(image, BACKGROUND);
  // At least one frame, so FramesOf and the time axis never divide by zero.
  const size_t frames = std::max<size_t>(1, data.frame.size());
  const double seconds = double(frames) / data.fps;
  // Seconds with flashes, shaded over the whole height of the plot.
  for (int x = LEFT; x < RIGHT; ++x) {
    size_t first = 0, last = 0;
    FramesOf(x, frames, first, last);
    // A column takes the second of its first frame; when both kinds flash, the red shade wins.
    const size_t second = size_t(double(first) / data.fps);
    const bool red = second < data.redSeconds.size() && data.redSeconds[second];
    const bool flash = second < data.flashSeconds.size() && data.flashSeconds[second];
    if (red || flash) Column(image, x, TOP, BOTTOM, red ? RED_SHADE : FLASH_SHADE);
  }
  char label[64];
  for (int tenth = 0; tenth <= 10; tenth += 2) {
    const int y = YOf(tenth / 10.0);
    for (int x = LEFT; x < RIGHT; ++x) PutPixel(image, x, y, GRID);
    std::snprintf(label, sizeof label, "%.1f", tenth / 10.0);
    DrawPixelText(image, 6, y - 3, label, TEXT);
  }
  // The tick spacing keeps labels apart: every 10 s beyond a minute, every 2 s beyond 12 s,
  // otherwise every second.
  const double tick = seconds > 60 ? 10 : seconds > 12 ? 2 : 1;
  for (double t = 0; t <= seconds; t += tick) {
    const int x = LEFT + int(t / seconds * (RIGHT - LEFT));
    Column(image, x, TOP, BOTTOM + 4, GRID);
    std::snprintf(label, sizeof label, "%g", t + data.startSeconds);
    DrawPixelText(image, x - 4, BOTTOM + 8, label, TEXT);
  }
  // A dotted line, one pixel in 4, at the window's lowest value plus the limit.
  if (data.limit > 0 && !data.window.empty()) {
    const float lowest = *std::min_element(data.window.begin(), data.window.end());
    const int y = YOf(lowest + data.limit);
    for (int x = LEFT; x < RIGHT; x += 4) PutPixel(image, x, y, LIMIT_COLOUR);
  }
  // The series are drawn after the shading and grid so they lie on top, the window over the whole
  // picture.
  DrawSeries(image, data.frame, frames, FRAME_COLOUR);
  DrawSeries(image, data.window, frames, WINDOW_COLOUR);
  for (uint32_t change : data.changes) {
    // The change ticks sit just above the plot area.
    const int x = LEFT + int(double(change) / double(frames) * (RIGHT - LEFT));
    Column(image, x, TOP - 8, TOP - 2, CHANGE_COLOUR);
  }
  DrawPixelText(image, LEFT, 8, data.title, TEXT);
  // Each legend label starts 12 pixels after the x position that DrawPixelText returns for the one
  // before.
  int x = DrawPixelText(image, LEFT, 20, "WHOLE PICTURE", FRAME_COLOUR) + 12;
  x = DrawPixelText(image, x, 20, "WORST WINDOW", WINDOW_COLOUR) + 12;
  x = DrawPixelText(image, x, 20, "ITS CHANGES (TICKS)", CHANGE_COLOUR) + 12;
  x = DrawPixelText(image, x, 20, "SECONDS WITH GENERAL FLASHES", PackColour(200, 90, 90, 255)) + 12;
  DrawPixelText(image, x, 20, "RED FLASHES", PackColour(220, 60, 170, 255));
}
