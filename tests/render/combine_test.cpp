// Tests of the pixel combiner: hand-worked pixels for every mode, and SSE2 against the reference.
#include "render/combine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "image/image.h"

namespace {

// Pixels are written (alpha, red, green, blue) like the worked examples.
constexpr uint32_t Argb(int a, int r, int g, int b) { return PackColour(r, g, b, a); }

struct CombineCase {
  int mode;
  uint32_t d, s, expected;
};

TEST(CombinePixel, WorkedPixelsOfEveryMode) {
  const CombineCase cases[] = {
      // mode 0: (d*s) >> 8, so white on white loses one step
      {0, Argb(255, 255, 255, 255), Argb(255, 255, 255, 255), Argb(254, 254, 254, 254)},
      {0, Argb(255, 128, 0, 255), Argb(128, 128, 128, 128), Argb(127, 64, 0, 127)},
      // mode 1: 254 + 255 clamps to 255
      {1, Argb(255, 255, 255, 255), Argb(255, 255, 255, 255), Argb(255, 255, 255, 255)},
      {1, Argb(0, 100, 0, 200), Argb(10, 100, 50, 100), Argb(10, 139, 50, 178)},
      // mode 2: average, rounded down
      {2, Argb(255, 32, 64, 96), Argb(255, 96, 64, 32), Argb(255, 64, 64, 64)},
      {2, Argb(0, 1, 255, 0), Argb(1, 0, 255, 3), Argb(0, 0, 255, 1)},
      // mode 3: blue weighted by the source's red, red by its blue
      {3, Argb(255, 0, 0, 0), Argb(255, 0, 0, 255), Argb(254, 0, 0, 0)},
      {3, Argb(0, 200, 100, 40), Argb(0, 255, 0, 0), Argb(0, 199, 99, 0)},
      {3, Argb(0, 200, 100, 40), Argb(0, 0, 0, 255), Argb(0, 0, 99, 39)},
      // mode 4 and modes outside 0..7 leave the destination alone
      {4, Argb(1, 2, 3, 4), Argb(255, 255, 255, 255), Argb(1, 2, 3, 4)},
      {8, Argb(1, 2, 3, 4), Argb(255, 255, 255, 255), Argb(1, 2, 3, 4)},
      {-1, Argb(1, 2, 3, 4), Argb(255, 255, 255, 255), Argb(1, 2, 3, 4)},
      {0x2002, Argb(1, 2, 3, 4), Argb(255, 255, 255, 255), Argb(1, 2, 3, 4)},
      // mode 5: source minus destination, stopping at 0
      {5, Argb(10, 200, 50, 0), Argb(20, 100, 50, 255), Argb(10, 0, 0, 255)},
      // mode 6: an opaque source comes out one step darker
      {6, Argb(0, 0, 0, 0), Argb(255, 128, 128, 128), Argb(254, 127, 127, 127)},
      {6, Argb(255, 64, 64, 64), Argb(128, 128, 128, 128), Argb(190, 95, 95, 95)},
      {6, Argb(255, 64, 64, 64), Argb(0, 255, 255, 255), Argb(254, 63, 63, 63)},
      // mode 7: blend plus destination weighted by source alpha, clamped
      {7, Argb(0, 0, 0, 0), Argb(255, 128, 128, 128), Argb(254, 127, 127, 127)},
      {7, Argb(255, 64, 64, 64), Argb(255, 128, 128, 128), Argb(255, 190, 190, 190)},
      {7, Argb(255, 64, 64, 64), Argb(128, 128, 128, 128), Argb(255, 127, 127, 127)},
  };
  for (const CombineCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << std::hex << " d " << c.d << " s " << c.s);
    uint32_t fast = c.d, reference = c.d;
    CombinePixel(c.mode, fast, c.s);
    CombinePixelScalar(c.mode, reference, c.s);
    EXPECT_EQ(fast, c.expected);
    EXPECT_EQ(reference, c.expected);
  }
}

// Pixels that put every channel at the corners of its range as well as anywhere inside.
std::vector<uint32_t> TestPixels(size_t randomCount) {
  std::vector<uint32_t> pixels;
  const int levels[] = {0, 1, 127, 128, 254, 255};
  for (int a : levels)
    for (int r : levels)
      for (int g : {0, 128, 255})
        for (int b : {0, 1, 255}) pixels.push_back(Argb(a, r, g, b));
  std::mt19937 rng(1234);
  for (size_t i = 0; i < randomCount; ++i) pixels.push_back(rng());
  return pixels;
}

TEST(CombinePixel, Sse2MatchesReferenceInEveryMode) {
  if (!QV_SIMD_SSE2) GTEST_SKIP() << "built without the SSE2 forms: CombinePixel is the reference";
  const std::vector<uint32_t> dst = TestPixels(300);
  const std::vector<uint32_t> src = TestPixels(300);
  for (int mode = -1; mode <= 8; ++mode) {
    for (uint32_t d : dst) {
      for (uint32_t s : src) {
        uint32_t fast = d, reference = d;
        CombinePixel(mode, fast, s);
        CombinePixelScalar(mode, reference, s);
        ASSERT_EQ(fast, reference) << "mode " << mode << std::hex << " d " << d << " s " << s;
      }
    }
  }
}

#if QV_SIMD_SSE2
// Every pair of channel values, in every lane, through the one-pixel and the four-pixel SSE2 forms.
template <int Mode>
void CheckAllChannelPairs() {
  for (uint32_t dc = 0; dc < 256; ++dc) {
    for (uint32_t sc = 0; sc < 256; ++sc) {
      // the same pair in all lanes, then rotated so the weights of modes 3, 6, 7 vary independently
      const uint32_t d[4] = {dc * 0x01010101u, dc | (sc << 8) | ((255 - dc) << 16) | (dc << 24),
                             sc * 0x01010101u, (dc << 8) | (255 - sc)};
      const uint32_t s[4] = {sc * 0x01010101u, sc | ((255 - sc) << 8) | (dc << 16) | (((sc + dc) & 0xFF) << 24),
                             dc * 0x01010101u, (sc << 16) | (dc << 24)};
      uint32_t quad[4];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(quad),
                       CombineSse2Quad<Mode>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d)),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(s))));
      for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(CombineSse2<Mode>(d[i], s[i]), CombineScalar<Mode>(d[i], s[i])) << dc << " " << sc << " " << i;
        ASSERT_EQ(quad[i], CombineScalar<Mode>(d[i], s[i])) << dc << " " << sc << " " << i;
      }
    }
  }
}

#endif

TEST(CombinePixel, Sse2MatchesReferenceForAllChannelPairs) {
#if !QV_SIMD_SSE2
  GTEST_SKIP() << "built without the SSE2 forms";
#else
  CheckAllChannelPairs<0>();
  CheckAllChannelPairs<1>();
  CheckAllChannelPairs<2>();
  CheckAllChannelPairs<3>();
  CheckAllChannelPairs<5>();
  CheckAllChannelPairs<6>();
  CheckAllChannelPairs<7>();
#endif
}

// The per-channel rules checked against their formulas for all channel pairs, independent of the
// reference form's code: uniform pixels make every weight equal to the channel values themselves.
TEST(CombinePixel, ReferenceFollowsTheChannelFormulas) {
  auto clamp = [](uint32_t x) { return x > 255 ? 255u : x; };
  for (uint32_t d = 0; d < 256; ++d) {
    for (uint32_t s = 0; s < 256; ++s) {
      const uint32_t expected[8] = {
          (d * s) >> 8,
          clamp(s + ((d * s) >> 8)),
          (d + s) >> 1,
          (d * (255 - s) + s * s) >> 8,
          d,
          s > d ? s - d : 0,
          (d * (255 - s) + s * s) >> 8,
          clamp(((d * (255 - s) + s * s) >> 8) + ((d * s) >> 8)),
      };
      for (int mode = 0; mode < 8; ++mode) {
        uint32_t out = d * 0x01010101u;
        CombinePixelScalar(mode, out, s * 0x01010101u);
        ASSERT_EQ(out, expected[mode] * 0x01010101u) << "mode " << mode << " d " << d << " s " << s;
      }
    }
  }
}

}  // namespace
