// The pixel combiner's two entry points, each taking its per-mode kernel from a table.
#include "render/combine.h"

namespace {

using CombineFn = uint32_t (*)(uint32_t d, uint32_t s);

constexpr auto SCALAR_KERNELS = PerCombineMode([]<int Mode>() -> CombineFn { return &CombineScalar<Mode>; });
constexpr auto FAST_KERNELS = PerCombineMode([]<int Mode>() -> CombineFn { return &CombineFast<Mode>; });

}  // namespace

void CombinePixel(int mode, uint32_t& d, const uint32_t& s) { d = FAST_KERNELS[CombineModeIndex(mode)](d, s); }

void CombinePixelScalar(int mode, uint32_t& d, const uint32_t& s) {
  d = SCALAR_KERNELS[CombineModeIndex(mode)](d, s);
}
