// The pack's pictures: sizes and colour types the parts rely on, and the alpha that lets each
// overlay show the scene under it.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tests/content/content_archive.h"

namespace ct = content_test;

namespace {

struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  int Alpha(int x, int y) const { return rgba[(size_t(y) * width + x) * 4 + 3]; }
  double Luma(int x, int y) const {
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
  }
};

Decoded Decode(const std::vector<uint8_t>& file) {
  Decoded d;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return d;
  image.format = PNG_FORMAT_RGBA;
  d.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, d.rgba.data(), 0, nullptr)) return {};
  d.width = int(image.width);
  d.height = int(image.height);
  return d;
}

struct PictureCase {
  const char* name;
  uint32_t width, height;
  int colourType;  // 2: RGB, opaque; 6: RGBA, laid over a scene or drawn as a particle
};

// Textures and lightmaps are addressed with a row pitch of 256, so they are 256 x 256;
// backgrounds and full-frame pictures cover the 512 x 256 frame.
const PictureCase PICTURES[] = {
    {"nebula2_3.png", 256, 256, 2}, {"bk5.png", 256, 256, 2},       {"envmap02.png", 256, 256, 2},
    {"envmap04.png", 256, 256, 2},  {"texture2.png", 256, 256, 2},  {"partikkel.png", 256, 256, 6},
    {"bk.png", 512, 256, 2},        {"bk2.png", 512, 256, 2},       {"bk4.png", 512, 256, 2},
    {"bk6.png", 512, 256, 2},       {"bk7.png", 512, 256, 2},       {"bk9.png", 512, 256, 2},
    {"madeby.png", 512, 256, 6},    {"trobb.png", 512, 256, 6},     {"grumlefant.png", 512, 256, 6},
    {"tobrim.png", 512, 256, 6},    {"greets.png", 512, 256, 6},    {"chopped.png", 512, 256, 2},
};

TEST(Pictures, HeadersGiveTheSizesAndColourTypesThePartsNeed) {
  for (const PictureCase& c : PICTURES) {
    SCOPED_TRACE(c.name);
    const auto it = ct::Pack().find(c.name);
    ASSERT_NE(it, ct::Pack().end());
    const std::vector<uint8_t>& f = it->second;
    ASSERT_GT(f.size(), 33u);
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_EQ(std::memcmp(f.data(), SIGNATURE, 8), 0);
    ASSERT_EQ(std::memcmp(f.data() + 12, "IHDR", 4), 0);
    EXPECT_EQ(ct::BigU32(f.data() + 16), c.width);
    EXPECT_EQ(ct::BigU32(f.data() + 20), c.height);
    EXPECT_EQ(f[24], 8) << "bit depth";
    EXPECT_EQ(f[25], c.colourType);
    EXPECT_EQ(f[28], 0) << "not interlaced";
    const Decoded d = Decode(f);
    EXPECT_EQ(d.width, int(c.width)) << "libpng could not decode the file";
  }
}

// Fraction of the picture's pixels with alpha at most `limit`.
double ClearFraction(const Decoded& d, int limit) {
  int clear = 0;
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) clear += d.Alpha(x, y) <= limit;
  }
  return double(clear) / (d.width * d.height);
}

TEST(Pictures, OverlaysLetTheSceneShowThrough) {
  struct OverlayCase {
    const char* name;
    double minimumClear;  // share of pixels that must be (almost) fully transparent
  };
  const OverlayCase overlays[] = {{"madeby.png", 0.5}, {"trobb.png", 0.5}, {"grumlefant.png", 0.3},
                                  {"tobrim.png", 0.6}, {"greets.png", 0.2}};
  for (const OverlayCase& c : overlays) {
    SCOPED_TRACE(c.name);
    const Decoded d = Decode(ct::Pack().at(c.name));
    ASSERT_EQ(d.width, 512);
    EXPECT_GE(ClearFraction(d, 8), c.minimumClear);
    // And each shows something: some pixels are solid.
    EXPECT_LT(ClearFraction(d, 200), 0.99);
  }
  // The frame of the spline part is open in the middle, where the objects fly.
  const Decoded frame = Decode(ct::Pack().at("tobrim.png"));
  for (int y = 60; y < 200; y += 7) {
    for (int x = 60; x < 450; x += 13) ASSERT_EQ(frame.Alpha(x, y), 0) << x << "," << y;
  }
}

TEST(Pictures, ParticleFadesSoftlyFromCentreToEdge) {
  const Decoded d = Decode(ct::Pack().at("partikkel.png"));
  ASSERT_EQ(d.width, 256);
  EXPECT_GE(d.Alpha(128, 128), 200);
  // No hard border: the quad's edges and corners are clear.
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(d.Alpha(i, 0), 0);
    EXPECT_EQ(d.Alpha(0, i), 0);
    EXPECT_EQ(d.Alpha(255, i), 0);
  }
  // Alpha never rises going outward from the centre, and it falls gradually (no step).
  int previous = 256, largestStep = 0;
  for (int x = 128; x < 256; ++x) {
    const int a = d.Alpha(x, 128);
    EXPECT_LE(a, previous) << "at x " << x;
    if (previous <= 255) largestStep = std::max(largestStep, previous - a);
    previous = a;
  }
  EXPECT_LE(largestStep, 24);
}

TEST(Pictures, EnvironmentMapsHaveSkyAboveAndGroundBelow) {
  // The renderer maps eye-space normals onto the texture around its centre, rows growing
  // downward: a mirror's upper half shows the sky, its lower half the ground.
  for (const char* name : {"envmap02.png", "envmap04.png", "texture2.png"}) {
    SCOPED_TRACE(name);
    const Decoded d = Decode(ct::Pack().at(name));
    double upper = 0, lower = 0;
    for (int y = 30; y < 110; ++y) {
      for (int x = 60; x < 196; ++x) {
        upper += d.Luma(x, y);
        lower += d.Luma(x, 255 - y);
      }
    }
    EXPECT_GT(upper, lower * 1.2);
  }
}

TEST(Pictures, EndPictureIsOpaqueAndBackgroundsAreNotFlat) {
  for (const char* name : {"bk.png", "bk2.png", "bk4.png", "bk6.png", "bk7.png", "bk9.png", "chopped.png"}) {
    SCOPED_TRACE(name);
    const Decoded d = Decode(ct::Pack().at(name));
    ASSERT_EQ(d.width, 512);
    EXPECT_EQ(ClearFraction(d, 254), 0.0);
    // A flash, an inversion or a smear needs something to work on: the luminance varies.
    double sum = 0, squares = 0;
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 512; ++x) {
        sum += d.Luma(x, y);
        squares += d.Luma(x, y) * d.Luma(x, y);
      }
    }
    const double n = 512.0 * 256, mean = sum / n;
    EXPECT_GT(std::sqrt(squares / n - mean * mean), 12.0);
  }
}

}  // namespace
