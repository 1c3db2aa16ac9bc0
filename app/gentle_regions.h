// Gentle mode's rule for every area of the screen: the mean luminance of each 170 x 128 window,
// at every position, and of the whole picture, kept within a band around what that window showed
// over the last second. Every position is measured exactly (running column sums make the 343 x 257
// windows of the screen cheap), so no window can slip between the ones checked; the bands hold the
// windows' means in fixed point, the very numbers the flash report compares.
#pragma once

#include <cstdint>
#include <vector>

#include "image/window_luminance.h"

// No window's mean luminance may move by this much or more within a second, by the photosensitivity
// rules' count of an area; gentle mode keeps every window within GENTLE_REGION_SWING, the rest is
// margin for the fixed-point measure and for another fair measurement of the same pictures.
constexpr double GENTLE_REGION_LIMIT = 0.08;
constexpr double GENTLE_REGION_SWING = 0.07;
constexpr uint32_t GENTLE_REGION_SWING_UNITS = uint32_t(GENTLE_REGION_SWING * LUMINANCE_ONE);

// The frames of the last second are remembered in time buckets, per window the lowest and highest
// mean shown in each. The buckets kept (the current one and GENTLE_REGION_BUCKETS - 1 before it)
// reach back at least GENTLE_REGION_BUCKETS - 1 bucket lengths, 1.125 s: every frame shown within
// the last 1.05 s is in them (and perhaps some a little older, which only makes the band narrower).
constexpr int GENTLE_REGION_BUCKETS = 10;
constexpr double GENTLE_REGION_BUCKET_SECONDS = 0.125;

// The measure of one width x height screen: the mean luminance of every window, then of the
// picture in it (the rows from pictureTop, pictureHeight of them).
struct RegionMeans {
  std::vector<uint32_t> luminance;  // per pixel, room
  WindowMeans windows;
  std::vector<uint32_t> means;  // windows.means and, last, the picture's mean
};
void MeasureRegions(const uint32_t* screen, int width, int height, int pictureTop, int pictureHeight, RegionMeans& out);

struct RegionBucket {
  int64_t index = -1;  // which bucket of time (-1: none)
  std::vector<uint32_t> low, high;
};

struct GentleRegionsState {
  RegionBucket buckets[GENTLE_REGION_BUCKETS];
  // Lowest and highest over the buckets before the current one, made when the current one begins.
  std::vector<uint32_t> earlierLow, earlierHigh;
  int64_t earlierFor = -1;
  std::vector<uint32_t> last;  // the means of the frame shown last
  bool any = false;            // something shown since the last fresh start
};
extern GentleRegionsState gentleRegions;

// The module reset; also a fresh start, with nothing remembered.
void GentleRegionsReset();

// Whether every mean lies within the band of what was shown in the time kept before `time`:
// within GENTLE_REGION_SWING_UNITS of the lowest and the highest.
bool RegionsHold(const std::vector<uint32_t>& means, double time);

// The largest weight (0 to MIX_ONE) of a mix from the frame shown last (weight 0) toward a
// candidate with `means` (MIX_ONE) at which every window's mean, mixed in proportion, stays within
// its band narrowed by `marginUnits` on each side. Weight 0 always holds: every frame kept is
// within the swing of all the others.
int RegionsMixWeight(const std::vector<uint32_t>& means, double time, uint32_t marginUnits);

// Remembers the means of the frame shown at `time` (seconds since the fresh start).
void RegionsRemember(const std::vector<uint32_t>& means, double time);
