// What a viewer sees of a frame as numbers: its spread of values (a near-uniform frame is blank to
// the eye), its mean relative luminance in linear light, and the flashes a run of frames makes by
// the WCAG 2.3.1 general-flash measure.
#pragma once

#include <cstdint>
#include <vector>

struct FrameStatistics {
  double deviation = 0;      // pixel standard deviation, 0-255 scale (root mean of the R, G, B variances)
  double luminance = 0;      // mean relative luminance, linear light, 0-1
  bool pureWhite = false;    // every pixel's colour is 0xFFFFFF
};

// A frame below this deviation shows no picture: flat grey, near white or near black.
constexpr double NEAR_UNIFORM_DEVIATION = 8.0;

// Statistics of a width x height ARGB picture (the alpha byte is ignored).
FrameStatistics MeasureFrame(const uint32_t* pixels, int width, int height);

// The flashes of a sequence of frames shown `fps` frames a second, from their mean relative
// luminances: a flash is a pair of opposing changes of at least 0.1 whose darker side is below
// 0.8. Returns the most flashes that fall within any one second.
int MostFlashesInOneSecond(const std::vector<double>& luminance, double fps);
