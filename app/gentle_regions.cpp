// Gentle mode's per-window bands: time buckets of the lowest and highest mean each window showed,
// and the weight of the mix with the frame shown before that keeps every window within its band.
#include "app/gentle_regions.h"

#include <algorithm>
#include <cmath>

#include "image/linear_mix.h"

GentleRegionsState gentleRegions;

namespace {

int64_t BucketOf(double time) { return int64_t(std::floor(time / GENTLE_REGION_BUCKET_SECONDS)); }

RegionBucket& SlotOf(int64_t index) {
  return gentleRegions.buckets[size_t(((index % GENTLE_REGION_BUCKETS) + GENTLE_REGION_BUCKETS) % GENTLE_REGION_BUCKETS)];
}

// The buckets before `current` that are kept, combined once per bucket of time.
void CombineEarlier(int64_t current, size_t count) {
  GentleRegionsState& s = gentleRegions;
  if (s.earlierFor == current && s.earlierLow.size() == count) return;
  s.earlierFor = current;
  s.earlierLow.assign(count, UINT32_MAX);
  s.earlierHigh.assign(count, 0);
  for (const RegionBucket& bucket : s.buckets) {
    if (bucket.index < 0 || bucket.index >= current || bucket.index <= current - GENTLE_REGION_BUCKETS) continue;
    if (bucket.low.size() != count) continue;
    for (size_t i = 0; i < count; ++i) {
      s.earlierLow[i] = std::min(s.earlierLow[i], bucket.low[i]);
      s.earlierHigh[i] = std::max(s.earlierHigh[i], bucket.high[i]);
    }
  }
}

// The band of window i at the bucket `current`: [low, high], empty (low > high) when nothing is kept.
struct Band {
  int64_t low, high;
};
Band BandOf(size_t i, const RegionBucket& now, bool nowCurrent) {
  const GentleRegionsState& s = gentleRegions;
  uint32_t lowest = s.earlierLow[i], highest = s.earlierHigh[i];
  if (nowCurrent) {
    lowest = std::min(lowest, now.low[i]);
    highest = std::max(highest, now.high[i]);
  }
  if (lowest > highest) return {0, int64_t(UINT32_MAX)};
  return {int64_t(highest) - GENTLE_REGION_SWING_UNITS, int64_t(lowest) + GENTLE_REGION_SWING_UNITS};
}

}  // namespace

void MeasureRegions(const uint32_t* screen, int width, int height, int pictureTop, int pictureHeight, RegionMeans& out) {
  const size_t n = size_t(width) * size_t(height);
  out.luminance.resize(n);
  MeasurePixels(screen, n, out.luminance.data(), nullptr);
  MeasureWindows(out.luminance.data(), width, height, out.windows);
  out.means.assign(out.windows.means.begin(), out.windows.means.end());
  out.means.push_back(MeanOf(out.luminance.data() + size_t(pictureTop) * size_t(width), size_t(width) * size_t(pictureHeight)));
}

void GentleRegionsReset() { gentleRegions = GentleRegionsState{}; }

bool RegionsHold(const std::vector<uint32_t>& means, double time) {
  if (!gentleRegions.any) return true;
  const int64_t current = BucketOf(time);
  CombineEarlier(current, means.size());
  const RegionBucket& now = SlotOf(current);
  const bool nowCurrent = now.index == current && now.low.size() == means.size();
  for (size_t i = 0; i < means.size(); ++i) {
    const Band band = BandOf(i, now, nowCurrent);
    if (int64_t(means[i]) < band.low || int64_t(means[i]) > band.high) return false;
  }
  return true;
}

int RegionsMixWeight(const std::vector<uint32_t>& means, double time, uint32_t marginUnits) {
  GentleRegionsState& s = gentleRegions;
  if (!s.any || s.last.size() != means.size()) return MIX_ONE;
  const int64_t current = BucketOf(time);
  CombineEarlier(current, means.size());
  const RegionBucket& now = SlotOf(current);
  const bool nowCurrent = now.index == current && now.low.size() == means.size();
  double weight = 1.0;
  for (size_t i = 0; i < means.size(); ++i) {
    const Band band = BandOf(i, now, nowCurrent);
    const double low = double(band.low + marginUnits), high = double(band.high - marginUnits);
    const double from = s.last[i], to = means[i];
    // The mix moves from `from` to `to` in proportion to the weight; where it would leave the
    // narrowed band, the weight stops at the edge (or at 0 when the last frame is beyond the edge).
    if (to > high && to > from) weight = std::min(weight, std::max(0.0, (high - from) / (to - from)));
    if (to < low && to < from) weight = std::min(weight, std::max(0.0, (from - low) / (from - to)));
  }
  return int(weight * MIX_ONE);
}

void RegionsRemember(const std::vector<uint32_t>& means, double time) {
  GentleRegionsState& s = gentleRegions;
  const int64_t current = BucketOf(time);
  RegionBucket& slot = SlotOf(current);
  if (slot.index != current || slot.low.size() != means.size()) {
    slot.index = current;
    slot.low.assign(means.size(), UINT32_MAX);
    slot.high.assign(means.size(), 0);
  }
  for (size_t i = 0; i < means.size(); ++i) {
    slot.low[i] = std::min(slot.low[i], means[i]);
    slot.high[i] = std::max(slot.high[i], means[i]);
  }
  s.last.assign(means.begin(), means.end());
  s.any = true;
}
