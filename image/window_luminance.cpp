// Per-pixel luminance and saturated red in fixed point, and their means over every flash window
// through running column sums.
#include "image/window_luminance.h"

#include "image/luminance.h"

namespace {

// Built once, these tables turn each byte into its linear-light value and into each channel's
// fixed-point luminance share, so measuring a pixel needs no calls to LinearLight.
struct PixelTables {
  uint32_t luminance[3][256];
  double linear[256];
  PixelTables() {
    constexpr double WEIGHT[3] = {0.2126, 0.7152, 0.0722};
    for (int v = 0; v < 256; ++v) {
      linear[v] = LinearLight(v);
      // Each share is rounded on its own. For white (255, linear 1.0) the shares are 13933, 46871
      // and 4732, which sum to exactly 65536.
      for (int k = 0; k < 3; ++k) luminance[k][v] = uint32_t(WEIGHT[k] * linear[v] * LUMINANCE_ONE + 0.5);
    }
  }
};
// A function-local static is built on the first call, and C++ initialises it only once even when
// several threads call at the same time.
const PixelTables& Tables() {
  static const PixelTables tables;
  return tables;
}

}  // namespace

uint32_t PixelLuminance(uint32_t argb) {
  const PixelTables& t = Tables();
  return t.luminance[0][(argb >> 16) & 255] + t.luminance[1][(argb >> 8) & 255] + t.luminance[2][argb & 255];
}

bool IsSaturatedRed(uint32_t argb) {
  const int r = int(argb >> 16) & 255, g = int(argb >> 8) & 255, b = int(argb) & 255;
  // A red that outweighs the others four times over in linear light outweighs them in bytes too.
  if (r <= g || r <= b) return false;
  const PixelTables& t = Tables();
  // R / (R + G + B) >= 0.8 rearranges to 0.2 R >= 0.8 (G + B), which is R >= 4 (G + B). This
  // avoids a division.
  return t.linear[r] >= 4.0 * (t.linear[g] + t.linear[b]);
}

uint32_t PixelRed(uint32_t argb) {
  if (!IsSaturatedRed(argb)) return 0;
  const PixelTables& t = Tables();
  const double amount = (t.linear[(argb >> 16) & 255] - t.linear[(argb >> 8) & 255] - t.linear[argb & 255]) * 320.0;
  // A pixel that reaches here passes the saturation test, so R - G - B is not negative. Pure red
  // gives 1.0 x 320 x 200 = 64000.
  return uint32_t(amount * RED_UNITS + 0.5);
}

void MeasurePixels(const uint32_t* pixels, size_t n, uint32_t* luminance, uint32_t* red) {
  const PixelTables& t = Tables();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = pixels[i];
    // This does the same sum as PixelLuminance, but the table reference is fetched once for the
    // whole run.
    luminance[i] = t.luminance[0][(p >> 16) & 255] + t.luminance[1][(p >> 8) & 255] + t.luminance[2][p & 255];
  }
  if (red == nullptr) return;
  for (size_t i = 0; i < n; ++i) red[i] = PixelRed(pixels[i]);
}

void MeasureWindows(const uint32_t* values, int width, int height, WindowMeans& out) {
  // For example, a 512 x 384 map gives 343 x 257 window positions.
  out.across = width >= FLASH_WINDOW_WIDTH ? width - FLASH_WINDOW_WIDTH + 1 : 0;
  out.down = height >= FLASH_WINDOW_HEIGHT ? height - FLASH_WINDOW_HEIGHT + 1 : 0;
  out.means.resize(size_t(out.across) * size_t(out.down));
  if (out.means.empty()) return;
  // Values are at most LUMINANCE_ONE (or 320 x RED_UNITS), so a window's sum, at most 21760 x 65536,
  // fits 32 bits.
  out.columns.assign(size_t(width), 0);
  uint32_t* columns = out.columns.data();
  for (int y = 0; y < FLASH_WINDOW_HEIGHT; ++y) {
    const uint32_t* row = values + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x) columns[x] += row[x];
  }
  // Each pass writes one row of means, then slides every column sum down one row.
  for (int top = 0;; ++top) {
    uint32_t* means = out.means.data() + size_t(top) * size_t(out.across);
    uint32_t sum = 0;
    for (int x = 0; x < FLASH_WINDOW_WIDTH; ++x) sum += columns[x];
    means[0] = sum / FLASH_WINDOW_PIXELS;
    for (int x = 1; x < out.across; ++x) {
      // The difference can wrap in unsigned arithmetic. The sum stays exact modulo 2^32, and the
      // true window sum fits in 32 bits.
      sum += columns[x + FLASH_WINDOW_WIDTH - 1] - columns[x - 1];
      means[x] = sum / FLASH_WINDOW_PIXELS;
    }
    // The loop stops before sliding, so the row at top + FLASH_WINDOW_HEIGHT, which equals height
    // on the last pass, is never read. A height of 128 gives one pass.
    if (top + 1 >= out.down) break;
    const uint32_t* leaving = values + size_t(top) * size_t(width);
    const uint32_t* entering = values + size_t(top + FLASH_WINDOW_HEIGHT) * size_t(width);
    for (int x = 0; x < width; ++x) columns[x] += entering[x] - leaving[x];
  }
}

uint32_t MeanOf(const uint32_t* values, size_t n) {
  if (n == 0) return 0;
  uint64_t sum = 0;
  // A 64-bit sum keeps large n from overflowing.
  for (size_t i = 0; i < n; ++i) sum += values[i];
  return uint32_t(sum / n);
}
