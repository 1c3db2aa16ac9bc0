// The one processor check for the AVX2 forms.
#include "base/simd.h"

bool CpuHasAvx2() {
#if QV_SIMD_AVX2
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
#else
  return false;
#endif
}
