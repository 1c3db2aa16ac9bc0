// Tests of the blits, the blends and their kernel forms, scalar against vector.
#include "image/blit.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "image/frame_effects.h"
#include "tests/support/random_pixels.h"

namespace {

using testsupport::RandomPixels;

// A picture that owns its pixels.
struct Picture {
  // The vector owns the storage and image.pixels points into it, so any code that replaces the
  // vector must repoint image.pixels afterwards, as the tests below do.
  std::vector<uint32_t> pixels;
  Image image;
  // The product is taken in size_t so that large sides do not overflow int. hasAlpha defaults to
  // 0, which gives an opaque picture.
  Picture(int width, int height, int hasAlpha = 0) : pixels(size_t(width) * size_t(height)) {
    image = Image{width, height, pixels.data(), hasAlpha};
  }
  // Row-major index y * width + x, worked in size_t; nothing checks the bounds, so callers keep x
  // and y inside the picture.
  uint32_t& At(int x, int y) { return pixels[size_t(y) * size_t(image.width) + size_t(x)]; }
};

// One channel of a two-value weighted sum, as the blends define it.
uint32_t Weigh(uint32_t x, uint32_t wx, uint32_t y, uint32_t wy, int shift) {
  // Takes the byte at shift from each value and forms its weighted sum over 256. For example x =
  // 255 with wx = 128 and y = 0 gives 32640 >> 8 = 127. Weights that add to 255 lose one level on
  // a full value: 255 * 255 >> 8 = 254.
  return (((x >> shift) & 0xFF) * wx + ((y >> shift) & 0xFF) * wy) >> 8;
}

// Tests that run on every vector form of the kernels; a form this processor lacks is skipped.
class BlendFormTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // BlendKernelsOfLevel reports a different level when the asked form cannot be given, and the
    // test is then skipped instead of failing.
    if (BlendKernelsOfLevel(GetParam()).level != GetParam()) GTEST_SKIP() << "form not available";
  }
  // The kernel selection is shared by every later call, so it is reset here to keep it from
  // leaking into other tests.
  void TearDown() override { ResetBlendKernels(); }
  // Runs op once with the scalar form and once with the form under test on copies of the same
  // pixels and expects the same bytes.
  template <typename Op>
  void ExpectSameAsScalar(const std::vector<uint32_t>& start, Op op) {
    // Both runs start from identical copies, so any difference comes from the kernels alone.
    std::vector<uint32_t> scalar = start, fast = start;
    // SelectBlendKernels returns the level it actually chose. Asserting on it ensures the
    // reference run really used the scalar form.
    ASSERT_EQ(SelectBlendKernels(BLEND_KERNELS_SCALAR), BLEND_KERNELS_SCALAR);
    op(scalar.data());
    // SetUp has already skipped unavailable forms, so this selection is expected to succeed.
    ASSERT_EQ(SelectBlendKernels(GetParam()), GetParam());
    op(fast.data());
    for (size_t i = 0; i < start.size(); ++i) {
      // The assertion stops at the first differing word and reports its index.
      ASSERT_EQ(fast[i], scalar[i]) << "pixel " << i;
    }
  }
};

// The amounts cover the ends of the 8-bit range (0, 255), one past it (256), a negative value, and
// values beyond 16 bits: 65535 and 65536 + 77 are read as -1 and 77 by CrossFade, as
// CrossFadeReadsAmountAsSigned16Bits shows.
const int kAmounts[] = {0, 1, 127, 128, 254, 255, 256, -1, 300, 65536 + 77, 65535};

TEST_P(BlendFormTest, CrossFadeAndFadeToColourMatchScalarOnRandomFrames) {
  const std::vector<uint32_t> source = RandomPixels(size_t(WIDTH) * HEIGHT, 1);
  const std::vector<uint32_t> frame = RandomPixels(size_t(WIDTH) * HEIGHT, 2);
  for (int amount : kAmounts) {
    SCOPED_TRACE(amount);
    ExpectSameAsScalar(frame, [&](uint32_t* p) {
      // const_cast is needed only because Image holds a non-const pointer. CrossFade reads its
      // source and does not write it.
      CrossFade(Image{WIDTH, HEIGHT, p, 0},
                Image{WIDTH, HEIGHT, const_cast<uint32_t*>(source.data()), 0}, amount);
    });
    // The colours are white, black, and a colour whose four bytes all differ.
    for (uint32_t colour : {0xFFFFFFFFu, 0x00000000u, 0x80FF4001u}) {
      ExpectSameAsScalar(frame, [&](uint32_t* p) {
        FadeToColour(Image{WIDTH, HEIGHT, p, 0}, amount, colour);
      });
    }
    ExpectSameAsScalar(frame, [&](uint32_t* p) { InvertFade(Image{WIDTH, HEIGHT, p, 0}, amount); });
  }
}

TEST_P(BlendFormTest, AlphaBlitMatchesScalarIncludingClearAndOpaqueAlpha) {
  std::vector<uint32_t> sourcePixels = RandomPixels(size_t(WIDTH) * HEIGHT, 3);
  // Every alpha value, and runs of the two extremes.
  for (size_t i = 0; i < sourcePixels.size(); ++i) {
    // Blocks of 4096 pixels cycle through three patterns: a ramp of alpha 0..255, all clear, and
    // all opaque. For example i = 100 lies in block 0 and gets alpha 100, while i = 5000 lies in
    // block 1 and gets alpha 0.
    uint32_t alpha = (i / 4096) % 3 == 0 ? uint32_t(i % 256) : (i / 4096) % 3 == 1 ? 0u : 255u;
    // Keeps the random colour bytes and replaces only the top byte with the chosen alpha.
    sourcePixels[i] = (sourcePixels[i] & 0x00FFFFFF) | alpha << 24;
  }
  // hasAlpha = 1 makes Blit blend by the source alpha instead of copying.
  Image source{WIDTH, HEIGHT, sourcePixels.data(), 1};
  const std::vector<uint32_t> frame = RandomPixels(size_t(WIDTH) * HEIGHT, 4);
  ExpectSameAsScalar(frame, [&](uint32_t* p) { Blit(Image{WIDTH, HEIGHT, p, 0}, source, 0, 0); });
  // Odd widths and offsets exercise the two- and one-pixel ends of the rows.
  ExpectSameAsScalar(frame, [&](uint32_t* p) { Blit(Image{WIDTH, HEIGHT, p, 0}, source, -3, 5); });
  // AlphaBlit with its extra placement arguments, compared under both forms in the same way.
  ExpectSameAsScalar(frame, [&](uint32_t* p) {
    AlphaBlit(Image{WIDTH, HEIGHT, p, 0}, source, 1, 2, 7, 3, 13, 9);
  });
}

// Each row kernel on every short length writes exactly its n pixels, with the scalar result.
TEST_P(BlendFormTest, RowKernelsWriteExactlyTheirPixels) {
  // The kernel tables are fetched directly rather than selected, so this test leaves the shared
  // selection untouched.
  const BlendKernels scalar = BlendKernelsOfLevel(BLEND_KERNELS_SCALAR);
  const BlendKernels fast = BlendKernelsOfLevel(GetParam());
  // Forty pixels leave room for every tested length up to 19 plus the guard word at index n.
  const std::vector<uint32_t> src = RandomPixels(40, 5), start = RandomPixels(40, 6);
  // The guard goes at index n, one word past the row, so it catches a kernel that writes beyond
  // its n pixels.
  constexpr uint32_t kGuard = 0xDEADBEEF;
  using Run = void (*)(const BlendKernels&, uint32_t*, const uint32_t*, size_t);
  // Captureless lambdas convert to function pointers and give the four kernels one signature.
  // fadeRow and invertRow ignore the source.
  const Run runs[] = {
      [](const BlendKernels& k, uint32_t* d, const uint32_t* s, size_t n) {
        k.mixRow(d, s, n, 100);
      },
      [](const BlendKernels& k, uint32_t* d, const uint32_t* s, size_t n) { k.alphaRow(d, s, n); },
      [](const BlendKernels& k, uint32_t* d, const uint32_t*, size_t n) {
        k.fadeRow(d, n, 200, 0x12345678);
      },
      [](const BlendKernels& k, uint32_t* d, const uint32_t*, size_t n) { k.invertRow(d, n, 90); },
  };
  for (const Run& run : runs) {
    // Lengths 0 to 19 include every remainder modulo 4 and modulo 8, and 0 checks that an empty
    // row writes nothing.
    for (size_t n = 0; n <= 19; ++n) {
      std::vector<uint32_t> a(start), b(start);
      a[n] = b[n] = kGuard;
      run(scalar, a.data(), src.data(), n);
      run(fast, b.data(), src.data(), n);
      EXPECT_EQ(a, b) << "length " << n;
      EXPECT_EQ(b[n], kGuard) << "length " << n;
      if (n > 0) {
        // This relies on the chosen inputs changing the first pixel, which shows that a short row
        // is not skipped altogether.
        EXPECT_NE(b[0], start[0]) << "length " << n;  // the first pixel was blended
      }
    }
  }
}

// The scalar form is the reference inside each test, so only the vector forms are parameters here.
INSTANTIATE_TEST_SUITE_P(VectorForms, BlendFormTest,
                         ::testing::Values(BLEND_KERNELS_SSE2, BLEND_KERNELS_AVX2),
                         [](const auto& info) {
                           // These names appear in the test output in place of the raw level
                           // numbers.
                           return info.param == BLEND_KERNELS_SSE2 ? "Sse2" : "Avx2";
                         });

// Tests of behaviour, run with the scalar form and with the best form of this processor.
class BlitTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // The return value is not checked, so the best form resolves to whatever this processor
    // offers.
    SelectBlendKernels(GetParam());
    FrameBufferInit();
  }
  void TearDown() override {
    // The frame buffer is released before the kernels are reset, the reverse of SetUp.
    FrameBufferRelease();
    ResetBlendKernels();
  }
};

TEST_P(BlitTest, AlphaBlitWeighsByTheSourceAlphaAndKeepsTheDestinationAlpha) {
  struct Case {
    uint32_t destination, source, expected;
  };
  // The source weight is its alpha and the destination weight is 255 - alpha; both are applied to
  // the colour bytes, and the destination's alpha byte is copied unchanged.
  const Case cases[] = {
      {0x00000000, 0x80FFFFFF, 0x007F7F7F},  // (255 * 128) >> 8 = 127
      {0x11000000, 0xFFFFFFFF, 0x11FEFEFE},  // full alpha darkens 255 to 254
      {0xAB123456, 0x00FFFFFF,
       0xAB113355},  // clear alpha: the destination with full weight, less one
      {0x00FF0000, 0x400000FF, 0x00BE003F},  // red (255 * 191) >> 8, blue (255 * 64) >> 8
  };
  for (const Case& c : cases) {
    // Fresh 1 x 1 pictures for each case, with only the source flagged as having alpha.
    Picture destination(1, 1), source(1, 1, 1);
    destination.At(0, 0) = c.destination;
    source.At(0, 0) = c.source;
    Blit(destination.image, source.image, 0, 0);
    EXPECT_EQ(destination.At(0, 0), c.expected)
        << std::hex << c.source << " over " << c.destination;
  }
}

// Which pixels a clipped blit draws, stated per pixel: inside the destination and inside the
// placed source.
TEST_P(BlitTest, OpaqueBlitDrawsExactlyTheClippedRectangle) {
  // The positions cover the source placed fully inside, partly off each edge and fully off the
  // destination, plus positions at INT_MAX and INT_MIN, where adding the source size in int would
  // overflow.
  const int positions[][2] = {{0, 0},   {3, 2},       {-3, -2},     {-6, 0},
                              {0, -4},  {16, 9},      {17, 10},     {-7, 3},
                              {2, -5},  {20, 0},      {0, 12},      {-20, -20},
                              {14, -1}, {INT_MAX, 0}, {0, INT_MIN}, {INT_MIN, INT_MIN}};
  // For example, at (16, 9) the 7 x 5 source covers x 16..22 and y 9..13 and is clipped to x
  // 16..19 and y 9..11: a 4 x 3 block.
  const int dw = 20, dh = 12, sw = 7, sh = 5;
  Picture source(sw, sh);
  source.pixels = RandomPixels(size_t(sw) * sh, 7);
  // Replacing the vector invalidates the old pointer, so the image is repointed to the new
  // storage.
  source.image.pixels = source.pixels.data();
  for (const auto& pos : positions) {
    Picture destination(dw, dh);
    // A filler that the random source is unlikely to match marks every pixel the blit leaves
    // alone.
    for (uint32_t& p : destination.pixels) p = 0x5A5A5A5A;
    Blit(destination.image, source.image, pos[0], pos[1]);
    for (int y = 0; y < dh; ++y) {
      for (int x = 0; x < dw; ++x) {
        // The offsets are worked in int64_t so that x - INT_MIN does not overflow. For example, x
        // = 0 at position INT_MIN gives u = 2^31, which lies outside the source.
        int64_t u = int64_t(x) - pos[0], v = int64_t(y) - pos[1];
        // The source has no alpha flag, so a drawn pixel is an exact copy.
        bool drawn = u >= 0 && u < sw && v >= 0 && v < sh;
        uint32_t expected = drawn ? source.At(int(u), int(v)) : 0x5A5A5A5Au;
        ASSERT_EQ(destination.At(x, y), expected)
            << "at " << x << "," << y << " blit at " << pos[0] << "," << pos[1];
      }
    }
  }
}

TEST_P(BlitTest, BlitIntoFrameFromNegativePositionShowsTheSourcesLowerRightPart) {
  // Each pixel encodes its own coordinates (x in blue, y in green), so a wrong offset shows up as
  // a wrong value.
  Picture source(100, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) source.At(x, y) = 0xFF000000u | uint32_t(y) << 8 | uint32_t(x);
  ImageFill(FrameBuffer, 0x12345678);
  Blit(FrameBuffer, source.image, -30, -20);
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) {
      // At (-30, -20), frame pixel (0, 0) shows source pixel (30, 20). The 100 x 100 source leaves
      // 70 columns and 80 rows on the frame.
      uint32_t expected = x < 70 && y < 80 ? source.At(x + 30, y + 20) : 0x12345678u;
      // Frame rows are WIDTH words apart, as frame_buffer_test checks through rowOffsets.
      ASSERT_EQ(FrameBuffer.pixels[y * WIDTH + x], expected) << x << "," << y;
    }
  }
}

TEST_P(BlitTest, BlitsOffTheFrameWriteNothing) {
  // With a 100 x 100 source, every one of these positions lies wholly before or beyond the frame.
  const int positions[][2] = {{512, 0}, {0, 256}, {-100, 0}, {0, -100}, {-100, -100}, {600, 300}};
  for (int hasAlpha : {0, 1}) {
    Picture source(100, 100, hasAlpha);
    // An all-white source makes any stray write visible on the zero screen.
    for (uint32_t& p : source.pixels) p = 0xFFFFFFFF;
    for (const auto& pos : positions) {
      Blit(FrameBuffer, source.image, pos[0], pos[1]);
    }
  }
  // The whole screen is checked, bands included, and it must still hold the zeros left by
  // FrameBufferInit.
  const uint32_t* screen = frameBufferState.screenBuffer;
  for (int i = 0; i < WIDTH * SCREEN_HEIGHT; ++i) ASSERT_EQ(screen[i], 0u) << "word " << i;
}

TEST_P(BlitTest, SourceLargerThanTheFrameDrawsExactlyTheFrame) {
  for (int hasAlpha : {0, 1}) {
    // Clearing between the two alpha modes keeps the first run's result from satisfying the second
    // run's checks.
    FrameBufferClear();
    Picture source(600, 300, hasAlpha);
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 600; ++x) source.At(x, y) = 0xFF000000u | uint32_t(y) << 12 | uint32_t(x);
    Blit(FrameBuffer, source.image, 0, 0);
    const uint32_t* screen = frameBufferState.screenBuffer;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
      for (int x = 0; x < WIDTH; ++x) {
        // The frame occupies screen rows 64 to 64 + HEIGHT - 1. The bands outside it must stay 0
        // even though the source is larger.
        bool inFrame = y >= 64 && y < 64 + HEIGHT;
        uint32_t expected = inFrame ? source.At(x, y - 64) : 0u;
        // The alpha blit of an opaque source darkens each colour by one (0 stays 0) and keeps the
        // frame's alpha of 0.
        if (inFrame && hasAlpha) {
          uint32_t darkened = 0;
          for (int shift = 0; shift < 24; shift += 8) {
            uint32_t c = (expected >> shift) & 0xFF;
            // (c * 255) >> 8 equals c - 1 for c from 1 to 255 and 0 for c = 0. For example 1 * 255
            // >> 8 = 0, and 255 * 255 >> 8 = 254. The alpha byte stays 0.
            darkened |= (c == 0 ? 0 : c - 1) << shift;
          }
          expected = darkened;
        }
        ASSERT_EQ(screen[y * WIDTH + x], expected) << x << "," << y;
      }
    }
  }
}

// However tall the destination, a blit draws at most HEIGHT rows.
TEST_P(BlitTest, BlitDrawsAtMostFrameHeightRows) {
  for (int hasAlpha : {0, 1}) {
    // The destination is taller than the frame, and the source placed at -10 would reach its row
    // 289 if no limit applied.
    Picture destination(3, 300), source(3, 300, hasAlpha);
    for (uint32_t& p : source.pixels) p = 0xFFFFFFFF;
    Blit(destination.image, source.image, 0, -10);
    for (int y = 0; y < 300; ++y) {
      // With alpha, the white source over a zero destination gives colour 0xFE and keeps the
      // destination's alpha of 0; without alpha, the pixel is a plain copy.
      uint32_t expected = y < HEIGHT ? (hasAlpha ? 0x00FEFEFEu : 0xFFFFFFFFu) : 0u;
      ASSERT_EQ(destination.At(1, y), expected) << "row " << y << " alpha " << hasAlpha;
    }
  }
}

TEST_P(BlitTest, CrossFadeReadsAmountAsSigned16Bits) {
  const std::vector<uint32_t> sourcePixels = RandomPixels(64, 8), start = RandomPixels(64, 9);
  struct Case {
    int amount;
    int weight;  // -1: unchanged, 255: copy
  };
  // The low 16 bits are read as signed: a negative amount leaves the destination unchanged, an
  // amount of 255 or more copies the source exactly with no darkening, and other amounts weigh it.
  // For example 65535 becomes -1 and 65536 + 77 becomes 77.
  const Case cases[] = {{-1, -1},   {65535, -1},  {-300, -1},      {255, 255},
                        {300, 255}, {32767, 255}, {0, 0},          {1, 1},
                        {128, 128}, {254, 254},   {65536 + 77, 77}};
  for (const Case& c : cases) {
    std::vector<uint32_t> dest = start, src = sourcePixels;
    CrossFade(Image{8, 8, dest.data(), 0}, Image{8, 8, src.data(), 0}, c.amount);
    for (size_t i = 0; i < dest.size(); ++i) {
      uint32_t expected = start[i];
      if (c.weight == 255) expected = sourcePixels[i];
      if (c.weight >= 0 && c.weight < 255) {
        expected = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          // The blend covers all four bytes, alpha included. For example, weight 128 with a source
          // byte of 200 and a destination byte of 100 gives (25600 + 12700) >> 8 = 149.
          expected |= Weigh(sourcePixels[i], c.weight, start[i], 255 - c.weight, shift) << shift;
        }
      }
      ASSERT_EQ(dest[i], expected) << "amount " << c.amount << " pixel " << i;
    }
  }
}

TEST_P(BlitTest, FadeToColourUsesTheLowEightBitsOfTheAmount) {
  ImageFill(FrameBuffer, 0xFFFFFFFF);
  // The amount is the picture's weight and 255 - amount the colour's, applied to all four bytes.
  // With both sides white, 255 * 255 >> 8 = 254 on each byte.
  FadeToColour(FrameBuffer, 255, 0xFFFFFFFF);
  EXPECT_EQ(FrameBuffer.pixels[777], 0xFEFEFEFEu);
  ImageFill(FrameBuffer, 0x00000000);
  FadeToColour(FrameBuffer, 256, PackColour(255, 255, 255, 255));  // as amount 0: the colour
  // The whole frame is checked, not a single sample.
  for (int i = 0; i < WIDTH * HEIGHT; ++i) ASSERT_EQ(FrameBuffer.pixels[i], 0xFEFEFEFEu);
  ImageFill(FrameBuffer, 0x40404040);
  FadeToColour(FrameBuffer, -128, 0x00000000);  // low 8 bits 128: 0x40 * 128 >> 8 = 0x20
  EXPECT_EQ(FrameBuffer.pixels[WIDTH * HEIGHT - 1], 0x20202020u);
}

TEST_P(BlitTest, ImagesWithoutPixelsAreLeftAloneAndDrawNothing) {
  // This word serves as the pixels of several empty images, so any write to it would show.
  std::vector<uint32_t> one{0x11223344};
  // The empty images are the default Image, a zero width, a zero height, negative sides, and a
  // null pointer with positive sides.
  const Image empties[] = {Image{}, Image{0, 5, one.data(), 0}, Image{5, 0, one.data(), 1},
                           Image{-4, -4, one.data(), 1}, Image{3, 3, nullptr, 0}};
  Picture picture(1, 1, 1);
  picture.At(0, 0) = 0xFFFFFFFF;
  // Each call is made with the empty image as the destination and, where the call takes one, as
  // the source; none may write.
  for (const Image& empty : empties) {
    FadeToColour(empty, 0, 0xFFFFFFFF);
    CrossFade(empty, picture.image, 100);
    Blit(empty, picture.image, 0, 0);
    AlphaBlit(empty, picture.image, 0, 0, 0, 0, 1, 1);
    Blit(picture.image, empty, 0, 0);
    AlphaBlit(picture.image, empty, 0, 0, 0, 0, 1, 1);
    CrossFade(picture.image, empty, 100);
    InvertFade(empty, 255);
    RadialSmear(empty, 0, 0, 6000, 0);
  }
  EXPECT_EQ(one[0], 0x11223344u);
  EXPECT_EQ(picture.At(0, 0), 0xFFFFFFFFu);
}

// A small image in the middle of a larger block: no call, however placed, writes around it.
TEST_P(BlitTest, NoOperationWritesOutsideItsImage) {
  // A 9 x 7 image sits between 64 canary words on each side.
  constexpr int kW = 9, kH = 7, kGuard = 64;
  constexpr uint32_t kCanary = 0xC0FFEE11;
  std::vector<uint32_t> block(kGuard + kW * kH + kGuard, kCanary);
  Image small{kW, kH, block.data() + kGuard, 0};
  const std::vector<uint32_t> noise = RandomPixels(size_t(kW) * kH, 10);
  std::copy(noise.begin(), noise.end(), small.pixels);
  Picture big(30, 20, 0), bigAlpha(30, 20, 1);
  big.pixels = RandomPixels(600, 11);
  big.image.pixels = big.pixels.data();
  bigAlpha.pixels = big.pixels;
  bigAlpha.image.pixels = bigAlpha.pixels.data();
  // x runs from fully left (-35 + 30 = -5, before column 0) to fully right (12 > 9), one column at
  // a time; y moves in steps of 5.
  for (int x = -35; x <= 12; x += 1) {
    for (int y = -25; y <= 10; y += 5) {
      Blit(small, big.image, x, y);
      Blit(small, bigAlpha.image, x, y);
    }
  }
  // Rectangles at and across the edges, including INT_MAX arguments.
  const int rects[][6] = {{0, 0, 0, 0, 10, 1},      {0, 0, 0, 0, 1, 8},      {-1, 0, 0, 0, 2, 2},
                          {8, 6, 0, 0, 2, 2},       {0, 0, 29, 0, 2, 1},     {0, 0, 0, 19, 1, 2},
                          {INT_MAX, 0, 0, 0, 2, 2}, {0, 0, 0, 0, INT_MAX, 1}};
  for (const auto& r : rects) AlphaBlit(small, bigAlpha.image, r[0], r[1], r[2], r[3], r[4], r[5]);
  CrossFade(small, big.image, 100);
  CrossFade(small, big.image, 255);
  CrossFade(big.image, small, 255);  // the smaller source is refused
  FadeToColour(small, 10, 0xFFFFFFFF);
  InvertFade(small, 100);
  // The centres include corners and points one past each edge (9 and 7 lie outside a 9 x 7 image),
  // with steps of 65535, 65536, negative values and INT_MAX.
  const int smears[][3] = {{0, 0, 6000},  {8, 6, 6000},   {4, 3, 65535}, {4, 3, 65536},
                           {9, 3, 6000},  {4, 7, 6000},   {-1, 3, 6000}, {4, -1, 6000},
                           {4, 3, -6000}, {4, 3, INT_MAX}};
  for (const auto& s : smears) RadialSmear(small, s[0], s[1], s[2], 0);
  for (int i = 0; i < kGuard; ++i) {
    ASSERT_EQ(block[size_t(i)], kCanary) << "before, word " << i;
    ASSERT_EQ(block[size_t(kGuard + kW * kH + i)], kCanary) << "after, word " << i;
  }
  // At least one call must have changed the image; otherwise the canary checks would prove
  // nothing.
  EXPECT_NE(std::vector<uint32_t>(small.pixels, small.pixels + kW * kH), noise);
  // The two sources started equal in separate storage, so a write to either one would make them
  // differ.
  EXPECT_EQ(big.pixels, bigAlpha.pixels);  // sources are only read
}

INSTANTIATE_TEST_SUITE_P(Forms, BlitTest,
                         ::testing::Values(BLEND_KERNELS_SCALAR, BLEND_KERNELS_BEST),
                         [](const auto& info) {
                           // These names label the parameter in the test output.
                           return info.param == BLEND_KERNELS_SCALAR ? "Scalar" : "Best";
                         });

}  // namespace
