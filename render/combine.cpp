// The pixel combiner's two entry points, each choosing the per-mode kernel.
#include "render/combine.h"

namespace {

template <bool Reference>
uint32_t Combine(int mode, uint32_t d, uint32_t s) {
  switch (mode) {
#define QV_COMBINE_CASE(m) \
  case m:                  \
    return Reference ? CombineScalar<m>(d, s) : CombineSse2<m>(d, s);
    QV_COMBINE_CASE(0)
    QV_COMBINE_CASE(1)
    QV_COMBINE_CASE(2)
    QV_COMBINE_CASE(3)
    QV_COMBINE_CASE(5)
    QV_COMBINE_CASE(6)
    QV_COMBINE_CASE(7)
#undef QV_COMBINE_CASE
    default:
      return d;
  }
}

}  // namespace

void CombinePixel(int mode, uint32_t& d, const uint32_t& s) { d = Combine<false>(mode, d, s); }

void CombinePixelScalar(int mode, uint32_t& d, const uint32_t& s) { d = Combine<true>(mode, d, s); }
