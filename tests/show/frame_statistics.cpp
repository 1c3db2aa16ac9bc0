// Frame spread, linear-light luminance and the WCAG 2.3.1 general-flash count of a run of frames.
#include "tests/show/frame_statistics.h"

#include <algorithm>
#include <cmath>

#include "image/luminance.h"

FrameStatistics MeasureFrame(const uint32_t* pixels, int width, int height) {
  FrameStatistics s;
  const size_t count = size_t(width) * height;
  if (count == 0) return s;
  double sum[3] = {}, squares[3] = {}, light = 0;
  s.pureWhite = true;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    const int c[3] = {int(p >> 16) & 255, int(p >> 8) & 255, int(p) & 255};
    for (int k = 0; k < 3; ++k) {
      sum[k] += c[k];
      squares[k] += double(c[k]) * c[k];
    }
    light += 0.2126 * LinearLight(c[0]) + 0.7152 * LinearLight(c[1]) + 0.0722 * LinearLight(c[2]);
    s.pureWhite = s.pureWhite && (p & 0xFFFFFFu) == 0xFFFFFFu;
  }
  double variance = 0;
  for (int k = 0; k < 3; ++k) {
    const double mean = sum[k] / count;
    variance += std::max(0.0, squares[k] / count - mean * mean) / 3;
  }
  s.deviation = std::sqrt(variance);
  s.luminance = light / count;
  return s;
}

int MostFlashesInOneSecond(const std::vector<double>& luminance, double fps) {
  // The turning points of the luminance with a hysteresis of 0.1: each step between two of them
  // is a change of at least 0.1, in alternating directions.
  struct Turn {
    size_t frame;
    double value;
  };
  std::vector<Turn> turns;
  if (luminance.empty()) return 0;
  Turn extreme{0, luminance[0]};
  size_t low = 0, high = 0;  // before the first change: the lowest and highest so far
  int direction = 0;         // +1 rising toward a maximum, -1 falling toward a minimum
  for (size_t i = 1; i < luminance.size(); ++i) {
    const double v = luminance[i];
    if (direction == 0) {
      if (v > luminance[high]) high = i;
      if (v < luminance[low]) low = i;
      if (luminance[high] - luminance[low] >= 0.1) {
        turns.push_back(high > low ? Turn{low, luminance[low]} : Turn{high, luminance[high]});
        extreme = high > low ? Turn{high, luminance[high]} : Turn{low, luminance[low]};
        direction = high > low ? 1 : -1;
      }
    } else if (direction > 0) {
      if (v > extreme.value) {
        extreme = {i, v};
      } else if (extreme.value - v >= 0.1) {
        turns.push_back(extreme);
        extreme = {i, v};
        direction = -1;
      }
    } else {
      if (v < extreme.value) {
        extreme = {i, v};
      } else if (v - extreme.value >= 0.1) {
        turns.push_back(extreme);
        extreme = {i, v};
        direction = 1;
      }
    }
  }
  turns.push_back(extreme);
  // A change counts when its darker side is below 0.8; it happens when it completes.
  std::vector<size_t> changes;
  for (size_t i = 1; i < turns.size(); ++i) {
    const double step = std::fabs(turns[i].value - turns[i - 1].value);
    if (step >= 0.1 && std::min(turns[i].value, turns[i - 1].value) < 0.8) changes.push_back(turns[i].frame);
  }
  // A flash is two changes; count them in every window of one second.
  const size_t window = size_t(std::lround(fps));
  int most = 0;
  for (size_t first = 0, last = 0; first < changes.size(); ++first) {
    while (last < changes.size() && changes[last] < changes[first] + window) ++last;
    most = std::max(most, int(last - first) / 2);
  }
  return most;
}
