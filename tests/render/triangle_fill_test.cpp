// Tests of the triangle set-up, span loops and their safety checks, on small targets built in code.
#include "render/triangle_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "base/simd.h"

namespace {

constexpr uint32_t BACKGROUND = 0xDEADBEEF;

// An owned pixel block with an Image view of it.
struct Pixels {
  std::vector<uint32_t> data;
  Image image;
  Pixels(int width, int height, uint32_t fill) : data(size_t(width) * height, fill) {
    image.width = width;
    image.height = height;
    image.pixels = data.data();
  }
  uint32_t At(int x, int y) const { return data[size_t(y) * image.width + x]; }
};

// A 256 x 256 texture whose texel value is its own index, so every written pixel names its texel.
Pixels IndexTexture() {
  Pixels t(256, 256, 0);
  for (uint32_t i = 0; i < 65536; ++i) t.data[i] = i;
  return t;
}

RenderVertex Corner(float sx, float sy, float u, float v, float lu = 0, float lv = 0) {
  RenderVertex c;
  c.sx = sx;
  c.sy = sy;
  c.u = u;
  c.v = v;
  c.lu = lu;
  c.lv = lv;
  return c;
}

RenderTriangle Triangle(const RenderVertex& a, const RenderVertex& b, const RenderVertex& c) {
  RenderTriangle t;
  t.v[0] = a;
  t.v[1] = b;
  t.v[2] = c;
  return t;
}

FillMode Mode(Image target, int blend = COMBINE_COPY, int lightmapBlend = COMBINE_MODULATE) {
  FillMode m;
  m.target = target;
  m.blendMode = blend;
  m.lightmapBlend = lightmapBlend;
  return m;
}

// The worked triangle: AC is the vertical left side at x = 10, B sticks out to x = 30 at row 20,
// u runs 1 texel per column, v 1 texel per row.
const RenderVertex WORKED[3] = {Corner(10, 10, 0, 0), Corner(30, 20, 20, 10), Corner(10, 30, 0, 20)};

TEST(TexturedFill, WorkedTriangleInEveryCornerOrder) {
  const Pixels texture = IndexTexture();
  const std::array<std::array<int, 3>, 6> orders = {
      {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}};
  for (const auto& o : orders) {
    SCOPED_TRACE(testing::Message() << o[0] << o[1] << o[2]);
    Pixels frame(64, 64, BACKGROUND);
    FillTexturedTriangle(Mode(frame.image), texture.image,
                         Triangle(WORKED[o[0]], WORKED[o[1]], WORKED[o[2]]));
    // (every texel of this texture has alpha 0: mode 4 stores it like any other)
    // rows 10..29; row y spans 2 * min(y - 10, 30 - y) columns from x = 10, reading texel
    // (x - 10, y - 10); row 10 is empty and row 30 is not drawn
    for (int y = 0; y < 64; ++y) {
      const int n = (y >= 10 && y < 30) ? 2 * std::min(y - 10, 30 - y) : 0;
      for (int x = 0; x < 64; ++x) {
        const uint32_t expected = (x >= 10 && x < 10 + n) ? uint32_t((y - 10) * 256 + (x - 10)) : BACKGROUND;
        ASSERT_EQ(frame.At(x, y), expected) << "x " << x << " y " << y;
      }
    }
    EXPECT_EQ(frame.At(11, 11), 257u);
    EXPECT_EQ(frame.At(29, 20), 2579u);
    EXPECT_EQ(frame.At(27, 19), 9u * 256 + 17);
    EXPECT_EQ(frame.At(28, 19), BACKGROUND);
  }
}

Pixels RandomImage(int width, int height, uint32_t seed, uint32_t mask = 0xFFFFFFFF) {
  Pixels p(width, height, 0);
  std::mt19937 rng(seed);
  for (uint32_t& x : p.data) x = rng() & mask;
  return p;
}

int CountChanged(const Pixels& frame, uint32_t background) {
  return int(std::count_if(frame.data.begin(), frame.data.end(), [&](uint32_t x) { return x != background; }));
}

struct DropCase {
  const char* name;
  RenderTriangle triangle;
  bool drawn;
};

TEST(TexturedFill, DegenerateTrianglesDrawNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const DropCase cases[] = {
      {"collinear", Triangle(Corner(10, 10, 0, 0), Corner(20, 20, 0, 0), Corner(30, 30, 0, 0)), false},
      // a 20-pixel sliver across row 10 whose doubled area is 0.4, and the same sliver at 0.6
      {"twiceArea 0.4", Triangle(Corner(5, 9.99f, 0, 0), Corner(25, 10, 0, 0), Corner(5, 10.01f, 0, 0)), false},
      {"twiceArea 0.6", Triangle(Corner(5, 9.99f, 0, 0), Corner(35, 10, 0, 0), Corner(5, 10.01f, 0, 0)), true},
      // the corners' rows all round up to 11 although the triangle has area
      {"one row", Triangle(Corner(10, 10.2f, 0, 0), Corner(40, 10.9f, 0, 0), Corner(20, 10.5f, 0, 0)), false},
      // the middle corner within 0.1 of the long side drops both halves; at 0.2 they are drawn
      {"width 0.05", Triangle(Corner(10, 10, 0, 0), Corner(10.05f, 20, 0, 0), Corner(10, 30, 0, 0)), false},
      {"width 0.2", Triangle(Corner(10, 10, 0, 0), Corner(10.2f, 20, 0, 0), Corner(10, 30, 0, 0)), true},
      // corners the dispatcher would never pass
      {"NaN corner", Triangle(Corner(10, 10, 0, 0), Corner(nan, 20, 0, 0), Corner(10, 30, 0, 0)), false},
      {"corner on column 0", Triangle(Corner(0, 10, 0, 0), Corner(30, 20, 0, 0), Corner(10, 30, 0, 0)), false},
      {"corner below", Triangle(Corner(10, 10, 0, 0), Corner(30, 20, 0, 0), Corner(10, 63.5f, 0, 0)), false},
  };
  const Pixels texture = RandomImage(256, 256, 7, 0xFFFFFFFE);
  for (const DropCase& c : cases) {
    Pixels frame(64, 64, BACKGROUND | 1);
    FillTexturedTriangle(Mode(frame.image), texture.image, c.triangle);
    EXPECT_EQ(CountChanged(frame, BACKGROUND | 1) > 0, c.drawn) << c.name;
  }
}

// A square cut along its diagonal into a flat-top and a flat-bottom triangle: each pixel centre of
// the square belongs to exactly one of them (left and top edges in, right and bottom edges out).
TEST(TexturedFill, FlatTopAndFlatBottomTileASquare) {
  const Pixels texture = RandomImage(256, 256, 3, 0xFFFFFFFE);
  const RenderTriangle flatTop = Triangle(Corner(10, 10, 0, 0), Corner(30, 10, 20, 0), Corner(10, 30, 0, 20));
  const RenderTriangle flatBottom = Triangle(Corner(30, 10, 20, 0), Corner(30, 30, 20, 20), Corner(10, 30, 0, 20));
  Pixels top(48, 48, BACKGROUND | 1), bottom(48, 48, BACKGROUND | 1);
  FillTexturedTriangle(Mode(top.image), texture.image, flatTop);
  FillTexturedTriangle(Mode(bottom.image), texture.image, flatBottom);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) {
      const bool inTop = top.At(x, y) != (BACKGROUND | 1);
      const bool inBottom = bottom.At(x, y) != (BACKGROUND | 1);
      const bool inSquare = x >= 10 && x < 30 && y >= 10 && y < 30;
      ASSERT_EQ(inTop, inSquare && x + y < 40) << x << " " << y;
      ASSERT_EQ(inBottom, inSquare && x + y >= 40) << x << " " << y;
      // both map texel (x - 10, y - 10) onto pixel (x, y)
      if (inTop) {
        ASSERT_EQ(top.At(x, y), texture.At(x - 10, y - 10));
      }
      if (inBottom) {
        ASSERT_EQ(bottom.At(x, y), texture.At(x - 10, y - 10));
      }
    }
  }
}

// u and v wrap together: the column runs on into the next texture row, the row wraps at 256.
TEST(TexturedFill, TexelAddressWrapsAt65536) {
  struct WrapCase {
    float u0, v0;
    uint32_t at10_11, at11_12;  // texel indices written at (10, 11) and (11, 12)
  };
  const WrapCase cases[] = {
      {256, 0, 2 * 256 + 0, 3 * 256 + 1},        // u = 256 is column 0 of the next row
      {255, 0, 1 * 256 + 255, 3 * 256 + 0},      // stepping past column 255 as well
      {0, 254, 255 * 256 + 0, 0 * 256 + 1},      // row 256 is row 0
      {-3, -5, 65536 - 4 * 256 - 3, 65536 - 3 * 256 - 2},
  };
  const Pixels texture = IndexTexture();
  for (const WrapCase& c : cases) {
    Pixels frame(32, 32, BACKGROUND);
    // left side vertical at x = 10 with v one texel per row, u one texel per column
    FillTexturedTriangle(Mode(frame.image), texture.image,
                         Triangle(Corner(10, 10, c.u0, c.v0), Corner(20, 20, c.u0 + 10, c.v0 + 10),
                                  Corner(10, 20, c.u0, c.v0 + 10)));
    EXPECT_EQ(frame.At(10, 11), c.at10_11) << c.u0 << " " << c.v0;
    EXPECT_EQ(frame.At(11, 12), c.at11_12) << c.u0 << " " << c.v0;
    EXPECT_EQ(frame.At(11, 11), BACKGROUND);
  }
}

// Random triangles strictly inside a 96 x 64 target, with texture coordinates beyond the texture.
std::vector<RenderTriangle> RandomTriangles(int count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> sx(0.01f, 94.99f), sy(0.01f, 62.99f), uv(-300.0f, 600.0f);
  std::vector<RenderTriangle> triangles;
  for (int i = 0; i < count; ++i) {
    RenderTriangle t;
    for (RenderVertex& c : t.v) c = Corner(sx(rng), sy(rng), uv(rng), uv(rng), uv(rng), uv(rng));
    triangles.push_back(t);
  }
  return triangles;
}

// Coverage and texels as mode 4 stores them; BACKGROUND (odd) never occurs in the even textures.
Pixels StoredTexels(const RenderTriangle& t, Image texture, Image lightmap, bool lightmapped, int lightmapBlend) {
  Pixels stored(96, 64, BACKGROUND | 1);
  if (lightmapped) {
    FillLightmappedTriangle(Mode(stored.image, COMBINE_COPY, lightmapBlend), texture, lightmap, t);
  } else {
    FillTexturedTriangle(Mode(stored.image), texture, t);
  }
  return stored;
}

// Every blend mode (and one outside the range) writes exactly the pixels mode 4 writes, each the
// combination of the frame pixel with the texel mode 4 stores there.
TEST(TexturedFill, BlendedModesCoverWhatMode4Covers) {
  const Pixels texture = RandomImage(256, 256, 11, 0xFFFFFFFE);
  const Pixels background = RandomImage(96, 64, 12);
  int covered = 0;
  for (const RenderTriangle& t : RandomTriangles(40, 13)) {
    const Pixels stored = StoredTexels(t, texture.image, Image{}, false, 0);
    for (int mode : {0, 1, 2, 3, 5, 6, 7, 9}) {
      Pixels frame = background;
      frame.image.pixels = frame.data.data();
      FillTexturedTriangle(Mode(frame.image, mode), texture.image, t);
      for (size_t i = 0; i < frame.data.size(); ++i) {
        uint32_t expected = background.data[i];
        if (stored.data[i] != (BACKGROUND | 1)) CombinePixelScalar(mode, expected, stored.data[i]);
        ASSERT_EQ(frame.data[i], expected) << "mode " << mode << " pixel " << i;
      }
    }
    covered += CountChanged(stored, BACKGROUND | 1);
  }
  EXPECT_GT(covered, 10000);
}

// Every fast form of the span loops (SSE2, and AVX2 where this processor has it) gives the same
// frames as the plain reference, in every blend mode and, for lightmapped triangles, every lightmap
// mode. The random spans end in partial steps of every size.
TEST(TexturedFill, FastSpansMatchReferenceSpans) {
  if (!QV_SIMD_SSE2) GTEST_SKIP() << "built without the SIMD forms: every form is the reference";
  const Pixels texture = RandomImage(256, 256, 21);
  const Pixels lightmap = RandomImage(256, 256, 22);
  const Pixels background = RandomImage(96, 64, 23);
  const std::vector<RenderTriangle> triangles = RandomTriangles(12, 24);
  for (SpanForm form : {SpanForm::Sse2, SpanForm::Fastest}) {
    for (int blend = 0; blend <= 8; ++blend) {
      for (int light = -1; light <= 8; ++light) {
        Pixels fast = background, reference = background;
        fast.image.pixels = fast.data.data();
        reference.image.pixels = reference.data.data();
        FillMode fastMode = Mode(fast.image, blend, light), referenceMode = Mode(reference.image, blend, light);
        fastMode.form = form;
        referenceMode.form = SpanForm::Reference;
        for (const RenderTriangle& t : triangles) {
          if (light < 0) {
            FillTexturedTriangle(fastMode, texture.image, t);
            FillTexturedTriangle(referenceMode, texture.image, t);
          } else {
            FillLightmappedTriangle(fastMode, texture.image, lightmap.image, t);
            FillLightmappedTriangle(referenceMode, texture.image, lightmap.image, t);
          }
        }
        ASSERT_EQ(fast.data, reference.data) << "form " << int(form) << " blend " << blend << " lightmap " << light;
        if (blend != 8) {
          EXPECT_NE(fast.data, background.data) << "blend " << blend << " lightmap " << light;
        }
      }
    }
  }
}

// The fast forms have their own triangle set-up (texture coordinates in SIMD lanes, integer row
// steps); it must give the reference set-up's pixels also where the numbers run out of range:
// texture coordinates and slopes beyond +-32768 texels (ToFixed16's out-of-range value, whose row
// steps overflow int32), NaN and infinite coordinates, slivers a fraction of a row high, a middle
// corner just past the 0.1-pixel width limit, and many tiny triangles whose rows are a few pixels.
TEST(TexturedFill, FastSetUpMatchesReferenceAtTheEdgesOfTheRanges) {
  if (!QV_SIMD_SSE2) GTEST_SKIP() << "built without the SIMD forms: every form is the reference";
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Pixels texture = RandomImage(256, 256, 81);
  const Pixels lightmap = RandomImage(256, 256, 82);
  const Pixels background = RandomImage(96, 64, 83);
  std::vector<RenderTriangle> triangles = {
      Triangle(Corner(10, 10.2f, 32000, -32000, 100, 7), Corner(50, 10.9f, -32000, 32000, 3, 9),
               Corner(30, 40, 32760, 100, 40000, -5)),
      Triangle(Corner(5, 3, 0, 0, 0, 0), Corner(60, 8, 1e6f, -1e6f, 5e5f, 2), Corner(20, 13, 40000, 2, 1, -40000)),
      Triangle(Corner(5, 20, nan, 1, 2, 3), Corner(40, 25, 4, 5, nan, 6), Corner(20, 50, 7, 8, 9, 10)),
      Triangle(Corner(60, 20, inf, 1, 2, 3), Corner(90, 45, 4, -inf, 6, 7), Corner(70, 60, 7, 8, inf, 10)),
      Triangle(Corner(5.5f, 3.0f, 0, 0, 0, 0), Corner(80.2f, 3.00001f, 300, 5, 20, 9), Corner(40, 3.9f, 30, 90, 60, 1)),
      Triangle(Corner(40, 0.5f, 0, 0), Corner(2, 1.000015f, 0, 9, 4, 4), Corner(60, 1.0000153f, 7, 0, 0, 1)),
      Triangle(Corner(10, 10, 0, 0, 0, 0), Corner(10.15f, 20, 30000, 200, 5, 5), Corner(10, 30, 0, 20, 9, 9)),
      Triangle(Corner(20, 30, 0, 0, 0, 0), Corner(70, 30, 50, 0, 0, 50), Corner(45, 55, 25, 25, 25, 25)),
      Triangle(Corner(20, 5, 0, 0, 0, 0), Corner(70, 33.5f, 50, 0, 0, 50), Corner(45, 33.7f, 25, 25, 25, 25)),
  };
  std::mt19937 rng(84);
  std::uniform_real_distribution<float> at(0.01f, 88.0f), near(0.0f, 7.0f), uv(-40000.0f, 40000.0f);
  // texture coordinates over the whole range and beyond, so values, slopes and gradients of a few
  // pixels' triangles fall on both sides of +-32768
  for (int i = 0; i < 600; ++i) {
    const float x = at(rng), y = std::min(at(rng), 56.0f);
    RenderTriangle t;
    for (RenderVertex& c : t.v) c = Corner(x + near(rng), y + near(rng), uv(rng), uv(rng), uv(rng), uv(rng));
    triangles.push_back(t);
  }
  for (SpanForm form : {SpanForm::Sse2, SpanForm::Fastest}) {
    for (int blend : {COMBINE_COPY, COMBINE_MODULATE, COMBINE_ADD_MODULATED, COMBINE_ALPHA_ADD}) {
      for (bool lightmapped : {false, true}) {
        Pixels fast = background, reference = background;
        fast.image.pixels = fast.data.data();
        reference.image.pixels = reference.data.data();
        FillMode fastMode = Mode(fast.image, blend), referenceMode = Mode(reference.image, blend);
        fastMode.form = form;
        referenceMode.form = SpanForm::Reference;
        for (size_t i = 0; i < triangles.size(); ++i) {
          const RenderTriangle& t = triangles[i];
          if (lightmapped) {
            FillLightmappedTriangle(fastMode, texture.image, lightmap.image, t);
            FillLightmappedTriangle(referenceMode, texture.image, lightmap.image, t);
          } else {
            FillTexturedTriangle(fastMode, texture.image, t);
            FillTexturedTriangle(referenceMode, texture.image, t);
          }
          ASSERT_EQ(fast.data, reference.data)
              << "form " << int(form) << " blend " << blend << " lightmapped " << lightmapped << " triangle " << i;
        }
        EXPECT_NE(fast.data, background.data);
      }
    }
  }
}

// Every pair of channel values through every form of the span loops, in every mode as a blend and
// as a lightmap mode: a 256 x 256 square maps texel (i, j) onto pixel (10 + i, 10 + j), the frame
// (or the texture) holds d = j and the texture (or the lightmap) s = i, arranged four ways so the
// weights of modes 3, 6 and 7 vary apart from the channel values.
TEST(TexturedFill, EveryChannelPairInEveryFormAndMode) {
  Pixels d(256, 256, 0), s(256, 256, 0);
  for (uint32_t j = 0; j < 256; ++j) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t dp = j * 0x01010101u, sp = i * 0x01010101u;
      switch ((i + j) % 4) {
        case 1: dp = j | (i << 8) | ((255 - j) << 16) | (j << 24);
                sp = i | ((255 - i) << 8) | (j << 16) | (((i + j) & 0xFF) << 24); break;
        case 2: std::swap(dp, sp); break;
        case 3: dp = (j << 8) | (255 - i); sp = (i << 16) | (j << 24); break;
      }
      d.data[j * 256 + i] = dp;
      s.data[j * 256 + i] = sp;
    }
  }
  const RenderTriangle halves[2] = {
      Triangle(Corner(10, 10, 0, 0, 0, 0), Corner(266, 10, 256, 0, 256, 0), Corner(10, 266, 0, 256, 0, 256)),
      Triangle(Corner(266, 10, 256, 0, 256, 0), Corner(266, 266, 256, 256, 256, 256),
               Corner(10, 266, 0, 256, 0, 256))};
  for (SpanForm form : {SpanForm::Reference, SpanForm::Sse2, SpanForm::Fastest}) {
    for (int mode = 0; mode <= 7; ++mode) {
      for (bool lightmapped : {false, true}) {
        Pixels frame(272, 272, BACKGROUND);
        if (!lightmapped) {
          for (int j = 0; j < 256; ++j) std::copy_n(&d.data[j * 256], 256, &frame.data[(10 + j) * 272 + 10]);
        }
        FillMode m = Mode(frame.image, lightmapped ? COMBINE_COPY : mode, mode);
        m.form = form;
        for (const RenderTriangle& t : halves) {
          if (lightmapped) {
            FillLightmappedTriangle(m, d.image, s.image, t);
          } else {
            FillTexturedTriangle(m, s.image, t);
          }
        }
        for (int j = 0; j < 256; ++j) {
          for (int i = 0; i < 256; ++i) {
            // blend mode 4 stores the texel; lightmap mode 4 leaves it as it is
            uint32_t expected = !lightmapped && mode == COMBINE_COPY ? s.At(i, j) : d.At(i, j);
            CombinePixelScalar(mode, expected, s.At(i, j));
            ASSERT_EQ(frame.At(10 + i, 10 + j), expected)
                << "form " << int(form) << " mode " << mode << " lightmapped " << lightmapped << " at " << i
                << " " << j;
          }
        }
      }
    }
  }
}

TEST(TexturedFill, ImagesThatAreNotDrawableAreNotFilled) {
  Pixels good = RandomImage(256, 256, 31);
  Pixels small = RandomImage(128, 128, 32);
  Pixels wide = RandomImage(512, 128, 33);  // as many texels as 256 x 256, still refused
  Image noPixels = good.image;
  noPixels.pixels = nullptr;
  const RenderTriangle t = Triangle(WORKED[0], WORKED[1], WORKED[2]);
  const Image candidates[] = {small.image, wide.image, noPixels};
  for (const Image& bad : candidates) {
    Pixels frame(64, 64, BACKGROUND);
    FillTexturedTriangle(Mode(frame.image), bad, t);
    FillLightmappedTriangle(Mode(frame.image), bad, good.image, t);
    FillLightmappedTriangle(Mode(frame.image), good.image, bad, t);
    EXPECT_EQ(CountChanged(frame, BACKGROUND), 0) << bad.width << "x" << bad.height;
  }
  Pixels frame(64, 64, BACKGROUND);
  FillLightmappedTriangle(Mode(frame.image), good.image, good.image, t);
  EXPECT_GT(CountChanged(frame, BACKGROUND), 0);
}

// A sliver whose middle corner sits a fraction of a 16.16 step below a whole row: the short side
// is pre-stepped backwards by more than its own height and swings far to the left of the frame. The
// target lies inside a larger block; nothing outside the target may change, in any form of the span
// loops, storing or blending, and inside it every form draws the same.
TEST(TexturedFill, SliverReachingOutsideTheTargetStaysInside) {
  const Pixels texture = RandomImage(256, 256, 41, 0xFFFFFFFE);
  const Pixels lightmap = RandomImage(256, 256, 42);
  const int width = 64, height = 32;
  const RenderTriangle t =
      Triangle(Corner(40, 0.5f, 0, 0), Corner(2, 1.000015f, 0, 0), Corner(60, 1.0000153f, 0, 0));
  struct SliverCase {
    int blend;
    bool lightmapped;
  };
  for (const SliverCase& c : {SliverCase{COMBINE_COPY, false}, SliverCase{COMBINE_ALPHA_ADD, false},
                              SliverCase{COMBINE_ADD_MODULATED, true}}) {
    std::vector<uint32_t> referenceTarget;
    for (SpanForm form : {SpanForm::Reference, SpanForm::Sse2, SpanForm::Fastest}) {
      SCOPED_TRACE(testing::Message() << "blend " << c.blend << " lightmapped " << c.lightmapped
                                      << " form " << int(form));
      Pixels block(width, 3 * height, BACKGROUND | 1);
      Image target{width, height, block.data.data() + width * height, 0};
      FillMode mode = Mode(target, c.blend);
      mode.form = form;
      if (c.lightmapped) {
        FillLightmappedTriangle(mode, texture.image, lightmap.image, t);
      } else {
        FillTexturedTriangle(mode, texture.image, t);
      }
      for (int i = 0; i < width * height; ++i) {
        ASSERT_EQ(block.data[i], BACKGROUND | 1) << "before the target: " << i;
        ASSERT_EQ(block.data[2 * width * height + i], BACKGROUND | 1) << "after the target: " << i;
      }
      // the part of that span inside the target is drawn
      EXPECT_GT(CountChanged(block, BACKGROUND | 1), 0);
      const std::vector<uint32_t> inside(target.pixels, target.pixels + width * height);
      if (form == SpanForm::Reference) referenceTarget = inside;
      EXPECT_EQ(inside, referenceTarget);
    }
  }
}

// A lightmap of white lumels in mode 0 leaves the texture-only picture with every non-zero channel
// one step lower; in mode 4 it leaves it exactly; both for store and for a blended write.
TEST(LightmappedFill, WhiteLumelsAndMode4AgainstTheTexturedFill) {
  const Pixels texture = RandomImage(256, 256, 51);
  const Pixels background = RandomImage(96, 64, 52);
  Pixels white(256, 256, 0xFFFFFFFF);
  const Pixels lightmap = RandomImage(256, 256, 53);
  auto oneLower = [](uint32_t p) {
    uint32_t out = 0;
    for (int c = 0; c < 32; c += 8) {
      const uint32_t x = (p >> c) & 0xFF;
      out |= (x ? x - 1 : 0) << c;
    }
    return out;
  };
  for (const RenderTriangle& t : RandomTriangles(10, 54)) {
    for (int blend : {COMBINE_COPY, COMBINE_ADD_MODULATED}) {
      Pixels textured = background, whiteLit = background, mode4 = background;
      textured.image.pixels = textured.data.data();
      whiteLit.image.pixels = whiteLit.data.data();
      mode4.image.pixels = mode4.data.data();
      FillTexturedTriangle(Mode(textured.image, blend), texture.image, t);
      FillLightmappedTriangle(Mode(mode4.image, blend, COMBINE_COPY), texture.image, lightmap.image, t);
      ASSERT_EQ(mode4.data, textured.data) << "blend " << blend;
      if (blend != COMBINE_COPY) continue;
      FillLightmappedTriangle(Mode(whiteLit.image, blend, COMBINE_MODULATE), texture.image, white.image, t);
      for (size_t i = 0; i < textured.data.size(); ++i) {
        const bool covered = textured.data[i] != background.data[i];
        ASSERT_EQ(whiteLit.data[i], covered ? oneLower(textured.data[i]) : background.data[i]) << i;
      }
    }
  }
}

// Constant texture coordinates with moving lightmap coordinates: one texel, shaded lumel by lumel.
// lu starts at 250 so the rows run past column 255 into the next lightmap row. Blend mode 1 then
// adds the frame weighted by that shaded texel: min(255, m + ((d * m) >> 8)).
TEST(LightmappedFill, LightmapCoordinatesMoveOnTheirOwn) {
  const Pixels texture = RandomImage(256, 256, 61);
  const Pixels lightmap = RandomImage(256, 256, 62);
  const Pixels background = RandomImage(64, 64, 63);
  const uint32_t texel = texture.At(5, 7);
  const RenderTriangle t = Triangle(Corner(10, 10, 5, 7, 250, 0), Corner(30, 20, 5, 7, 270, 10),
                                    Corner(10, 30, 5, 7, 250, 20));
  Pixels stored(64, 64, BACKGROUND);
  Pixels added = background;
  added.image.pixels = added.data.data();
  FillLightmappedTriangle(Mode(stored.image), texture.image, lightmap.image, t);
  FillLightmappedTriangle(Mode(added.image, COMBINE_ADD_MODULATED), texture.image, lightmap.image, t);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const int n = (y >= 10 && y < 30) ? 2 * std::min(y - 10, 30 - y) : 0;
      if (x < 10 || x >= 10 + n) {
        ASSERT_EQ(stored.At(x, y), BACKGROUND);
        ASSERT_EQ(added.At(x, y), background.At(x, y));
        continue;
      }
      const uint32_t lumel = lightmap.data[((y - 10) * 256 + (x - 10) + 250) & 0xFFFF];
      uint32_t m = 0, sum = 0;
      for (int c = 0; c < 32; c += 8) {
        const uint32_t mc = (((texel >> c) & 0xFF) * ((lumel >> c) & 0xFF)) >> 8;
        const uint32_t dc = (background.At(x, y) >> c) & 0xFF;
        m |= mc << c;
        sum |= std::min(255u, mc + ((dc * mc) >> 8)) << c;
      }
      ASSERT_EQ(stored.At(x, y), m) << x << " " << y;
      ASSERT_EQ(added.At(x, y), sum) << x << " " << y;
    }
  }
}

// The two span functions on hand-made edges: the blended one touches exactly the pixels the
// storing one writes, combining the frame with the shaded texel stored there.
TEST(LightmappedFill, BlendedSpansCoverWhatStoredSpansCover) {
  const Pixels texture = RandomImage(256, 256, 71, 0xFFFFFFFE);
  const Pixels lightmap = RandomImage(256, 256, 72);
  const Pixels background = RandomImage(64, 48, 73);
  Edge left, right;
  left.x = float(ToFixed16(10.3f));
  left.dx = float(ToFixed16(0.45f));
  left.u = float(ToFixed16(3.5f));
  left.du = float(ToFixed16(1.25f));
  left.lv = float(ToFixed16(40.0f));
  left.dlv = float(ToFixed16(-2.0f));
  right.x = float(ToFixed16(50.7f));
  right.dx = float(ToFixed16(-0.8f));
  const Fixed16 dudx = ToFixed16(0.7f), dvdx = ToFixed16(0.3f), dludx = ToFixed16(1.1f), dlvdx = ToFixed16(-0.2f);
  Pixels stored(64, 48, BACKGROUND | 1);
  LightmapSpans(Mode(stored.image), left, right, 5, 30, dudx, dvdx, dludx, dlvdx, texture.image, lightmap.image);
  ASSERT_GT(CountChanged(stored, BACKGROUND | 1), 300);
  for (int mode : {0, 1, 3, 6, 7, 4, 12}) {
    Pixels blended = background;
    blended.image.pixels = blended.data.data();
    LightmapSpansBlended(Mode(blended.image, mode), left, right, 5, 30, dudx, dvdx, dludx, dlvdx,
                         texture.image, lightmap.image);
    for (size_t i = 0; i < blended.data.size(); ++i) {
      uint32_t expected = background.data[i];
      if (stored.data[i] != (BACKGROUND | 1)) CombinePixelScalar(mode, expected, stored.data[i]);
      ASSERT_EQ(blended.data[i], expected) << "mode " << mode << " pixel " << i;
    }
  }
}

// The span functions on hand-made edges in every form: whole-number steps take the fast row walk,
// fractional ones (which the set-up never makes) the reference walk, steps so large that the running
// values leave int32 wrap to INT32_MIN as the reference's conversion does. Every form draws alike.
TEST(LightmappedFill, SpanFunctionsAgreeInEveryFormOnHandMadeEdges) {
  const Pixels texture = RandomImage(256, 256, 91);
  const Pixels lightmap = RandomImage(256, 256, 92);
  const Pixels background = RandomImage(64, 48, 93);
  struct EdgeCase {
    const char* name;
    float leftDx, rightDx, du, dlv;
  };
  const EdgeCase cases[] = {
      {"whole steps", float(ToFixed16(0.45f)), float(ToFixed16(-0.8f)), float(ToFixed16(1.25f)), float(ToFixed16(-2.0f))},
      {"fractional steps", 29491.5f, -52428.25f, 81920.75f, -131072.5f},
      {"steps beyond int32", float(ToFixed16(0.45f)), float(ToFixed16(-0.8f)), 2.0e9f, -2.1e9f},
      {"steps beyond 2^32", float(ToFixed16(0.45f)), float(ToFixed16(-0.8f)), 6.0e9f, -1.0e12f},
  };
  for (const EdgeCase& c : cases) {
    Edge left, right;
    left.x = float(ToFixed16(10.3f));
    left.dx = c.leftDx;
    left.u = float(ToFixed16(3.5f));
    left.du = c.du;
    left.v = float(ToFixed16(-7.0f));
    left.dv = float(ToFixed16(0.5f));
    left.lu = float(ToFixed16(30000.0f));
    left.dlu = c.du;
    left.lv = float(ToFixed16(40.0f));
    left.dlv = c.dlv;
    right.x = float(ToFixed16(50.7f));
    right.dx = c.rightDx;
    for (int blend : {COMBINE_COPY, COMBINE_ADD_MODULATED, COMBINE_ALPHA_ADD}) {
      std::vector<uint32_t> referenceFrame;
      for (SpanForm form : {SpanForm::Reference, SpanForm::Sse2, SpanForm::Fastest}) {
        Pixels frame = background;
        frame.image.pixels = frame.data.data();
        FillMode mode = Mode(frame.image, blend);
        mode.form = form;
        const Fixed16 dudx = ToFixed16(0.7f), dvdx = ToFixed16(0.3f), dludx = ToFixed16(1.1f), dlvdx = ToFixed16(-0.2f);
        if (blend == COMBINE_COPY) {
          LightmapSpans(mode, left, right, 5, 30, dudx, dvdx, dludx, dlvdx, texture.image, lightmap.image);
        } else {
          LightmapSpansBlended(mode, left, right, 5, 30, dudx, dvdx, dludx, dlvdx, texture.image, lightmap.image);
        }
        if (form == SpanForm::Reference) {
          ASSERT_NE(frame.data, background.data) << c.name;
          referenceFrame = frame.data;
        } else {
          EXPECT_EQ(frame.data, referenceFrame) << c.name << " blend " << blend << " form " << int(form);
        }
      }
    }
  }
}

}  // namespace
