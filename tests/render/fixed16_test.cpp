// Tests of the 16.16 conversions at the ends of their ranges.
#include "render/fixed16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(Fixed16, ToFixed16TruncatesInsideTheOpenRangeOnly) {
  const struct {
    float f;
    Fixed16 expected;
  } cases[] = {
      {1.5f, 98304},
      {-1.5f, -98304},
      {1.0f / 131072, 0},        // half a step truncates to 0
      {-1e-6f, 0},               // toward zero, not down
      {-2.00001f, -131072},
      {32767.99f, 2147483008},    // the float nearest 32767.99 is 32768 - 640 / 65536
      {-32767.99f, -2147483008},
      {32768.0f, FIXED16_OUT_OF_RANGE},
      {-32768.0f, FIXED16_OUT_OF_RANGE},  // the low end maps to the same large positive value
      {1e30f, FIXED16_OUT_OF_RANGE},
      {-std::numeric_limits<float>::infinity(), FIXED16_OUT_OF_RANGE},
      {std::numeric_limits<float>::quiet_NaN(), FIXED16_OUT_OF_RANGE},
  };
  for (const auto& c : cases) EXPECT_EQ(ToFixed16(c.f), c.expected) << c.f;
}

TEST(Fixed16, CeilingRoundsUpWithoutOverflow) {
  const struct {
    Fixed16 f;
    int32_t expected;
  } cases[] = {
      {0, 0}, {1, 1}, {65536, 1}, {65537, 2}, {-1, 0}, {-65535, 0}, {-65536, -1}, {-65537, -1},
      {FIXED16_OUT_OF_RANGE, 32767}, {INT32_MAX, 32768}, {INT32_MIN, -32768},
  };
  for (const auto& c : cases) EXPECT_EQ(CeilFixed16(c.f), c.expected) << c.f;
}

TEST(Fixed16, RowStepsTruncateTheExactSum) {
  EXPECT_EQ(StepFixed16(655360, 32768.0f), 688128);
  EXPECT_EQ(StepFixed16(-5, 2.75f), -2);                // -2.25 truncates toward zero
  EXPECT_EQ(StepFixed16(16777217, 1.0f), 16777218);    // beyond a float's 24 bits, still exact
  EXPECT_EQ(StepFixed16(FIXED16_OUT_OF_RANGE, float(FIXED16_OUT_OF_RANGE)), INT32_MIN);
  EXPECT_EQ(TruncToInt32(std::numeric_limits<double>::quiet_NaN()), INT32_MIN);
}

// The fast row walk steps with WholeStep and StepWhole: wherever WholeStep accepts a step, StepWhole
// must give StepFixed16's result, at the ends of int32 too; fractions and steps too large for an
// exact integer sum are refused.
TEST(Fixed16, WholeStepsAddLikeTheExactSum) {
  const struct {
    float step;
    bool whole;
  } steps[] = {
      {0.0f, true}, {-0.0f, true}, {65536.0f, true}, {-98304.0f, true}, {2147418112.0f, true},
      {2147483648.0f, true}, {-2147483648.0f, true}, {4294967296.0f, true}, {-4294967296.0f, true},
      {2.75f, false}, {-0.5f, false}, {8589934592.0f, false}, {-1e30f, false},
      {std::numeric_limits<float>::quiet_NaN(), false}, {std::numeric_limits<float>::infinity(), false},
  };
  const Fixed16 values[] = {0, 1, -1, 655360, -5, INT32_MAX, INT32_MIN, INT32_MAX - 65535, INT32_MIN + 65536,
                            FIXED16_OUT_OF_RANGE};
  for (const auto& c : steps) {
    int64_t whole = 0;
    ASSERT_EQ(WholeStep(c.step, whole), c.whole) << c.step;
    if (!c.whole) continue;
    for (Fixed16 value : values) {
      EXPECT_EQ(StepWhole(value, whole), StepFixed16(value, c.step)) << value << " + " << c.step;
    }
  }
  EXPECT_EQ(StepWhole(INT32_MAX, 1), INT32_MIN);
  EXPECT_EQ(StepWhole(INT32_MIN, -1), INT32_MIN);
  EXPECT_EQ(StepWhole(INT32_MIN, 0), INT32_MIN);
}

TEST(Fixed16, TexelIndexWrapsColumnIntoRowAndRowAt256) {
  EXPECT_EQ(TexelIndex(5 << 16, 7 << 16), 7u * 256 + 5);
  EXPECT_EQ(TexelIndex(256 << 16, 0), 256u);                 // column 256 = next row, column 0
  EXPECT_EQ(TexelIndex(0, 256 << 16), 0u);                   // row 256 = row 0
  EXPECT_EQ(TexelIndex(-(1 << 16), 0), 65535u);              // column -1 = last texel
  EXPECT_EQ(TexelIndex(-1, -1), 65535u - 256);               // arithmetic shifts: both -1
  EXPECT_EQ(TexelIndex(INT32_MIN, INT32_MAX), (32767u * 256 + 32768u) & 0xFFFF);
}

}  // namespace
