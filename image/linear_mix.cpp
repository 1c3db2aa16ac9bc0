// Mixing two pictures in linear light through a table of linear values and a table back to bytes.
#include "image/linear_mix.h"

#include <vector>

#include "image/luminance.h"

namespace {

constexpr uint32_t LINEAR_ONE = 65535;  // linear light 0-1 in units of 1/LINEAR_ONE

struct MixTables {
  uint32_t linear[256];
  std::vector<uint8_t> byteOf;  // LINEAR_ONE + 1 entries: the byte of nearest linear value
  MixTables() : byteOf(LINEAR_ONE + 1) {
    for (int v = 0; v < 256; ++v) linear[v] = uint32_t(LinearLight(v) * LINEAR_ONE + 0.5);
    // Between two neighbouring bytes the nearer one wins; the table values are all distinct, so a
    // byte's own linear value gives the byte back.
    int byte = 0;
    for (int64_t x = 0; x <= int64_t(LINEAR_ONE); ++x) {
      while (byte < 255 && x - int64_t(linear[byte]) > int64_t(linear[byte + 1]) - x) ++byte;
      byteOf[x] = uint8_t(byte);
    }
  }
};
const MixTables& Tables() {
  static const MixTables tables;
  return tables;
}

}  // namespace

void MixLinear(const uint32_t* a, const uint32_t* b, size_t n, int weight, uint32_t* out) {
  const MixTables& t = Tables();
  const uint32_t w = uint32_t(weight < 0 ? 0 : weight > MIX_ONE ? MIX_ONE : weight), keep = MIX_ONE - w;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = a[i], q = b[i];
    uint32_t result = q & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      const uint32_t x = t.linear[(p >> shift) & 255] * keep + t.linear[(q >> shift) & 255] * w;
      result |= uint32_t(t.byteOf[(x + MIX_ONE / 2) / MIX_ONE]) << shift;
    }
    out[i] = result;
  }
}
