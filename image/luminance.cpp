// Mean relative luminance from per-channel counts, before and after a fade toward a colour.
#include "image/luminance.h"

#include <cmath>

namespace {

constexpr double CHANNEL_WEIGHT[3] = {0.2126, 0.7152, 0.0722};  // red, green, blue (Rec. 709)
// Bit position of each channel in an ARGB word, in the same red, green, blue order as
// CHANNEL_WEIGHT and the rows of ChannelCounts.
constexpr int CHANNEL_SHIFT[3] = {16, 8, 0};

struct LinearTable {
  double values[256];
  LinearTable() {
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      // The sRGB decoding: a straight line below 0.04045 and the 2.4 power curve above it, so byte
      // 0 gives 0 and byte 255 gives 1.
      values[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
  }
};
// A function-local static is built once, on the first call, even when the first calls are
// concurrent.
const LinearTable& Linear() {
  static const LinearTable table;
  return table;
}

// The fade of one channel value. For example, v = 200, a = 128 and c = 0 give (25600 + 0) >> 8 =
// 100.
inline int Faded(int v, int a, int c) { return (v * a + c * (255 - a)) >> 8; }

}  // namespace

// Only the low byte of value is used, so any int indexes inside the table.
double LinearLight(int value) { return Linear().values[value & 255]; }

bool CountChannels(const uint32_t* pixels, size_t n, ChannelCounts& out) {
  out = ChannelCounts{};
  // Two sets of counts, for even and odd pixels, so that a run of equal values does not make each
  // increment wait for the one before it.
  uint32_t odd[3][256] = {};
  uint32_t differs = 0;
  // The colour that every other pixel is compared with. With n = 0 nothing is compared, and the
  // function returns true.
  const uint32_t first = n > 0 ? pixels[0] & 0xFFFFFFu : 0;
  size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const uint32_t p = pixels[i], q = pixels[i + 1];
    ++out.counts[0][(p >> 16) & 255];
    ++out.counts[1][(p >> 8) & 255];
    ++out.counts[2][p & 255];
    ++odd[0][(q >> 16) & 255];
    ++odd[1][(q >> 8) & 255];
    ++odd[2][q & 255];
    // Any bit in which a pixel differs from the first pixel stays set. Alpha is masked out, so
    // pixels that differ only in alpha count as one colour.
    differs |= ((p ^ first) | (q ^ first)) & 0xFFFFFFu;
  }
  // An odd n leaves one last pixel, and it goes into the even counts.
  if (i < n) {
    const uint32_t p = pixels[i];
    ++out.counts[0][(p >> 16) & 255];
    ++out.counts[1][(p >> 8) & 255];
    ++out.counts[2][p & 255];
    differs |= (p ^ first) & 0xFFFFFFu;
  }
  for (int k = 0; k < 3; ++k) {
    for (int v = 0; v < 256; ++v) out.counts[k][v] += odd[k][v];
  }
  out.pixels = uint32_t(n);
  return differs == 0;
}

double MeanLuminance(const ChannelCounts& counts) {
  if (counts.pixels == 0) return 0.0;
  const LinearTable& linear = Linear();
  double sum = 0.0;
  for (int k = 0; k < 3; ++k) {
    double channel = 0.0;
    for (int v = 0; v < 256; ++v) channel += double(counts.counts[k][v]) * linear.values[v];
    sum += CHANNEL_WEIGHT[k] * channel;
  }
  return sum / counts.pixels;
}

void FadeCounts(const ChannelCounts& in, int amount, uint32_t colour, ChannelCounts& out) {
  ChannelCounts result;
  const int a = amount & 255;
  for (int k = 0; k < 3; ++k) {
    const int c = int(colour >> CHANNEL_SHIFT[k]) & 255;
    // Several input values can fade to the same byte, so their counts are added together. The
    // counts are built in a separate result, so in and out may be the same object.
    for (int v = 0; v < 256; ++v) result.counts[k][Faded(v, a, c)] += in.counts[k][v];
  }
  result.pixels = in.pixels;
  out = result;
}

double MeanLuminanceFaded(const ChannelCounts& counts, int amount, uint32_t colour) {
  if (counts.pixels == 0) return 0.0;
  const LinearTable& linear = Linear();
  const int a = amount & 255;
  double sum = 0.0;
  for (int k = 0; k < 3; ++k) {
    const int c = int(colour >> CHANNEL_SHIFT[k]) & 255;
    double channel = 0.0;
    for (int v = 0; v < 256; ++v) {
      // Each counted value adds the linear light of its faded byte. Values with no pixels are
      // skipped.
      if (counts.counts[k][v] != 0) channel += double(counts.counts[k][v]) * linear.values[Faded(v, a, c)];
    }
    sum += CHANNEL_WEIGHT[k] * channel;
  }
  return sum / counts.pixels;
}
