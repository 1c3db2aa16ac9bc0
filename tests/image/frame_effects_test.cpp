// Tests of the radial smear and the invert fade: hand-worked pictures, the frame's fixed points,
// and the fast smear against the pixel-by-pixel reference.
#include "image/frame_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/support/random_pixels.h"

namespace {

using testsupport::RandomPixels;

// (v * 255) >> 8 on every byte: a full weight on one value.
uint32_t Darken(uint32_t v) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) out |= ((((v >> shift) & 0xFF) * 255) >> 8) << shift;
  return out;
}

std::vector<int32_t> RowOffsets(int width, int height) {
  std::vector<int32_t> offsets(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) offsets[size_t(y)] = y * width;
  return offsets;
}

// Behaviour through the public calls, with the scalar form and with the best form here.
class FrameEffectsTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    SelectBlendKernels(GetParam());
    FrameBufferInit();
    start = RandomPixels(size_t(WIDTH) * HEIGHT, 21);
    std::copy(start.begin(), start.end(), FrameBuffer.pixels);
  }
  void TearDown() override {
    FrameBufferRelease();
    ResetBlendKernels();
  }
  uint32_t Frame(int x, int y) const { return FrameBuffer.pixels[y * WIDTH + x]; }
  uint32_t Start(int x, int y) const { return start[size_t(y) * WIDTH + size_t(x)]; }
  std::vector<uint32_t> start;
};

// A 6 x 5 picture smeared toward (2, 2) with step 40000 (pulls of 0, 1, 1 at one, two, three steps
// outward; -1, -2, -2 where the accumulator goes negative) and a = 0, worked by hand. With a = 0 a
// visited pixel becomes its source minus one (blue only, all values below 256), so the numbers
// show from where and in which order each pixel was pulled.
TEST_P(FrameEffectsTest, SmearOfASmallPictureFollowsQuadrantOrderAndAccumulatorStarts) {
  std::vector<uint32_t> pixels(30);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) pixels[size_t(y * 6 + x)] = uint32_t(100 + 10 * y + x);
  RadialSmear(Image{6, 5, pixels.data(), 0}, 2, 2, 40000, 0);
  const std::vector<uint32_t> expected = {
      100, 101, 102, 103, 104, 105,  // row 0 untouched
      110, 120, 120, 112, 111, 110,  // upper left pulls from (2, 2); upper right from its own row
      120, 120, 121, 122, 121, 120,  // the centre row: (2, 2) from itself, then outward chains
      130, 130, 131, 132, 131, 130,  // lower left starts at one step: pulls of 0 on both columns
      140, 129, 130, 131, 131, 130,  // pulled from row 3 after it was smeared
  };
  EXPECT_EQ(pixels, expected);
}

TEST_P(FrameEffectsTest, SmearWithFullOwnWeightOnlyDarkensAndNeverTouchesRowAndColumnZero) {
  const int centres[][2] = {{256, 128}, {0, 0}, {511, 255}, {1, 1}, {0, 255}, {511, 0}, {37, 201}};
  for (const auto& c : centres) {
    std::copy(start.begin(), start.end(), FrameBuffer.pixels);
    RadialSmear(FrameBuffer, c[0], c[1], 6000, 255 + 256 * 7);  // only the low 8 bits count
    for (int y = 0; y < HEIGHT; ++y) {
      for (int x = 0; x < WIDTH; ++x) {
        uint32_t expected = x == 0 || y == 0 ? Start(x, y) : Darken(Start(x, y));
        ASSERT_EQ(Frame(x, y), expected) << x << "," << y << " centre " << c[0] << "," << c[1];
      }
    }
  }
}

TEST_P(FrameEffectsTest, FullPullKeepsRowAndColumnZero) {
  const int centres[][2] = {{0, 0}, {511, 255}, {256, 128}, {3, 250}};
  for (const auto& c : centres) {
    std::copy(start.begin(), start.end(), FrameBuffer.pixels);
    RadialSmear(FrameBuffer, c[0], c[1], 65535, 0);
    for (int x = 0; x < WIDTH; ++x) ASSERT_EQ(Frame(x, 0), Start(x, 0)) << x;
    for (int y = 0; y < HEIGHT; ++y) ASSERT_EQ(Frame(0, y), Start(0, y)) << y;
  }
}

// The centre and the ten pixels right of it pull from themselves with step 6000, whatever a.
// Further out on the centre row, (cx + 100) is pulled from (cx + 91) after that was smeared.
TEST_P(FrameEffectsTest, SmearCentreRowPullsFromItselfThenFromNinePixelsIn) {
  const int cx = 256, cy = 128;
  for (int a : {0, 77, 255}) {
    std::copy(start.begin(), start.end(), FrameBuffer.pixels);
    RadialSmear(FrameBuffer, cx, cy, 6000, a);
    for (int x = cx; x <= cx + 10; ++x)
      EXPECT_EQ(Frame(x, cy), Darken(Start(x, cy))) << x << " a " << a;
    if (a == 0) {
      EXPECT_EQ(Frame(cx + 100, cy), Darken(Frame(cx + 91, cy)));
      EXPECT_EQ(Frame(cx + 11, cy), Darken(Frame(cx + 10, cy)));
    }
  }
}

TEST_P(FrameEffectsTest, SmearRefusesCentresOutsideAndStepsOutOfRange) {
  const int calls[][3] = {{-1, 100, 6000},      {512, 100, 6000},  {100, -1, 6000},
                          {100, 256, 6000},     {100, 100, 65536}, {100, 100, -1},
                          {100, 100, INT32_MIN}};
  for (const auto& c : calls) RadialSmear(FrameBuffer, c[0], c[1], c[2], 0);
  EXPECT_TRUE(std::equal(start.begin(), start.end(), FrameBuffer.pixels));
}

TEST_P(FrameEffectsTest, InvertFadeMixesColourWithItsNegativeAndKeepsAlpha) {
  struct Case {
    uint32_t pixel;
    int amount;
    uint32_t expected;
  };
  const Case cases[] = {
      {0x80000000, 128, 0x807F7F7F},  // black, c = 128: (255 * 128) >> 8 = 127
      {0x12FFFFFF, 0, 0x12FEFEFE},    // c = 0 keeps the picture, darkened by the shift
      {0x12FFFFFF, 256, 0x12FEFEFE},  // 256 is 0
      {0x34000000, 255, 0x34FEFEFE},  // c = 255: the negative
      {0x34000000, -1, 0x34FEFEFE},   // -1 is 255
      {0x00104080, 255, 0x00EEBE7E},  // negative of 0x10, 0x40, 0x80: (v' * 255) >> 8
      {0xFF104080, 64, 0xFF475F7F},   // (v * 191 + (255 - v) * 64) >> 8
  };
  for (const Case& c : cases) {
    ImageFill(FrameBuffer, c.pixel);
    InvertFade(FrameBuffer, c.amount);
    EXPECT_EQ(Frame(5, 5), c.expected) << std::hex << c.pixel << std::dec << " amount " << c.amount;
    EXPECT_EQ(Frame(WIDTH - 1, HEIGHT - 1), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, FrameEffectsTest,
                         ::testing::Values(BLEND_KERNELS_SCALAR, BLEND_KERNELS_BEST),
                         [](const auto& info) {
                           return info.param == BLEND_KERNELS_SCALAR ? "Scalar" : "Best";
                         });

// The fast smear against the reference on random pictures, with each form of the row kernels.
class SmearFormTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (BlendKernelsOfLevel(GetParam()).level != GetParam()) GTEST_SKIP() << "form not available";
  }
  static void ExpectSameAsReference(int width, int height, int cx, int cy, int step, int a,
                                    uint32_t seed) {
    const std::vector<uint32_t> start = RandomPixels(size_t(width) * size_t(height), seed);
    const std::vector<int32_t> offsets = RowOffsets(width, height);
    std::vector<uint32_t> reference = start, fast = start;
    RadialSmearReference(reference.data(), offsets.data(), width, height, cx, cy, step, a);
    RadialSmearFast(fast.data(), offsets.data(), width, height, cx, cy, step, a,
                    BlendKernelsOfLevel(GetParam()));
    if (width > 1 && height > 1) {
      ASSERT_NE(reference, start);
    }
    for (size_t i = 0; i < start.size(); ++i) {
      ASSERT_EQ(fast[i], reference[i])
          << "pixel " << i % size_t(width) << "," << i / size_t(width) << " size " << width << "x"
          << height << " centre " << cx << "," << cy << " step " << step << " a " << a;
    }
  }
};

TEST_P(SmearFormTest, FastSmearMatchesReferenceOnTheFrame) {
  const int centres[][2] = {{256, 128}, {0, 0}, {511, 255}, {1, 254}, {300, 7}};
  const int steps[] = {0, 6000, 23456, 65535};
  const int weights[] = {0, 128, -1};
  uint32_t seed = 100;
  for (const auto& c : centres)
    for (int step : steps)
      for (int a : weights) ExpectSameAsReference(WIDTH, HEIGHT, c[0], c[1], step, a, ++seed);
}

TEST_P(SmearFormTest, FastSmearMatchesReferenceOnOtherSizes) {
  const int sizes[][2] = {{1, 1}, {2, 2}, {7, 3}, {37, 23}, {130, 90}, {1000, 4}, {3, 700}};
  uint32_t seed = 500;
  for (const auto& s : sizes) {
    std::mt19937 rng(s[0] * 1000 + s[1]);
    for (int k = 0; k < 6; ++k) {
      int cx = int(rng() % uint32_t(s[0])), cy = int(rng() % uint32_t(s[1]));
      int step = k == 0 ? 65535 : int(rng() % 65536), a = int(rng() % 256);
      ExpectSameAsReference(s[0], s[1], cx, cy, step, a, ++seed);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RowKernels, SmearFormTest,
                         ::testing::Values(BLEND_KERNELS_SCALAR, BLEND_KERNELS_SSE2,
                                           BLEND_KERNELS_AVX2),
                         [](const auto& info) {
                           return info.param == BLEND_KERNELS_SCALAR ? "Scalar"
                                  : info.param == BLEND_KERNELS_SSE2 ? "Sse2"
                                                                     : "Avx2";
                         });

}  // namespace
