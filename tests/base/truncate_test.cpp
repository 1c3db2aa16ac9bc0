// The float-to-int family: toward zero inside int32, and each member's answer outside it.
#include "base/truncate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

TEST(Truncate, BothRulesAgreeInsideTheRangeAndDifferOnlyOutsideIt) {
  const struct {
    double value;
    int32_t indefinite, saturated;
  } cases[] = {
      {2.9, 2, 2},
      {-2.9, -2, -2},
      {-0.4, 0, 0},
      {double(2.9f), 2, 2},                                 // a float input, converted exactly
      {2147483520.0, 2147483520, 2147483520},               // the largest float below 2^31
      {2147483647.9, INT32_MAX, INT32_MAX},                 // the largest double that truncates inside
      {-2147483648.0, INT32_MIN, INT32_MIN},
      {-2147483648.9, INT32_MIN, INT32_MIN},                // truncates to -2^31: still inside
      {2147483648.0, INT32_MIN, INT32_MAX},
      {-2147483649.0, INT32_MIN, INT32_MIN},
      {1e20, INT32_MIN, INT32_MAX},
      {-1e20, INT32_MIN, INT32_MIN},
      {Inf, INT32_MIN, INT32_MAX},
      {-Inf, INT32_MIN, INT32_MIN},
      {NaN, INT32_MIN, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TruncToInt32(c.value), c.indefinite) << c.value;
    EXPECT_EQ(TruncToInt32Saturated(c.value), c.saturated) << c.value;
  }
}

// The renderer's rule is the processor's: every float in a sweep across the range's ends gives
// what the truncating conversion instruction gives (0x80000000 for anything it cannot hold).
TEST(Truncate, IndefiniteRuleMatchesTheProcessorsConversion) {
#if defined(__x86_64__) || defined(__i386__)
  for (float f = 2147483648.0f * 0.99f; f < 2147483648.0f * 1.01f; f = std::nextafter(f, 3e9f)) {
    for (float x : {f, -f}) {
      int32_t machine;
      __asm__("cvttss2si %1, %0" : "=r"(machine) : "x"(x));
      ASSERT_EQ(TruncToInt32(x), machine) << x;
    }
  }
#else
  GTEST_SKIP() << "the rule is stated for the x86 conversion";
#endif
}

}  // namespace
