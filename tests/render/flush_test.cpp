// Tests of the frame flush: culling, the screen and depth tests, depth keys and the sort.
#include "render/flush.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "base/simd.h"
#include "render/projection.h"
#include "render/renderer.h"
#include "tests/support/render_fixture.h"

namespace {

RenderTriangle OnScreen(float x0, float y0, float x1, float y1, float x2, float y2) {
  RenderTriangle t;
  t.v[0].sx = x0, t.v[0].sy = y0;
  t.v[1].sx = x1, t.v[1].sy = y1;
  t.v[2].sx = x2, t.v[2].sy = y2;
  return t;
}

TEST(IsBackFacingTest, ClockwiseOnScreenIsFront) {
  EXPECT_EQ(IsBackFacing(OnScreen(10, 10, 20, 10, 10, 20)), 0);   // c = 100
  EXPECT_EQ(IsBackFacing(OnScreen(10, 10, 10, 20, 20, 10)), 1);   // c = -100
  EXPECT_EQ(IsBackFacing(OnScreen(10, 10, 20, 20, 30, 30)), 0);   // zero area is kept
  EXPECT_EQ(IsBackFacing(OnScreen(0, 0, 1, 0, 0, 1e-30f)), 0);    // tiny but positive
}

TEST(DepthKeyTest, WorkedExamples) {
  struct Case {
    float meanDepth;
    int key;
  };
  const Case cases[] = {
      {0.0f, 32500}, {10.0f, 33150}, {20.0f, 33800}, {0.5f, 32532}, {508.3f, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DepthKey(c.meanDepth, c.meanDepth, c.meanDepth), c.key) << c.meanDepth;
  }
  // The mean of unequal depths.
  EXPECT_EQ(DepthKey(0.0f, 0.0f, 30.0f), 33150);
  // Beyond the int32 range and NaN convert as the x86 conversion does (0x80000000): key 0.
  EXPECT_EQ(DepthKey(1e30f, 0, 0), 0);
  EXPECT_EQ(DepthKey(std::numeric_limits<float>::quiet_NaN(), 0, 0), 0);
  EXPECT_EQ(DepthKey(std::numeric_limits<float>::infinity(), 0, 0), 0);
}

SortList MakeList(const std::vector<uint16_t>& keys) {
  SortList list;
  list.entries = MakeZeroedArray<SortEntry>(MAX_TRIANGLES);
  list.count = int(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) list.entries[i] = {keys[i], int32_t(i), 0, 0};
  return list;
}

// The same order by the plain method, the reference DepthSort is tested against: sixteen one-bit
// passes from the lowest bit, entries with the bit set first, each side keeping its order.
void DepthSortReference(SortList& list) {
  std::vector<SortEntry> set, clear;
  for (int bit = 0; bit < 16; ++bit) {
    set.clear();
    clear.clear();
    for (int i = 0; i < list.count; ++i) {
      (list.entries[i].depthKey & (1u << bit) ? set : clear).push_back(list.entries[i]);
    }
    std::copy(set.begin(), set.end(), list.entries.get());
    std::copy(clear.begin(), clear.end(), list.entries.get() + set.size());
  }
}

// The radix sort and the plain sixteen-pass form must give the same order.
struct SortForm {
  const char* name;
  void (*sort)(SortList&);
};
const SortForm SORT_FORMS[] = {{"DepthSort", DepthSort},
                               {"DepthSortReference", DepthSortReference}};

TEST(DepthSortTest, FarFirstAndEqualKeysKeepTheirOrder) {
  for (const SortForm& form : SORT_FORMS) {
    // Keys that differ only in the high byte, only in the low byte, and ties.
    SortList list = MakeList({5, 900, 5, 0xFFFF, 0, 900, 5, 0x0105, 0x0201});
    form.sort(list);
    const int expected[] = {3, 1, 5, 8, 7, 0, 2, 6, 4};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(list.entries[i].triangle, expected[i]) << form.name << i;
  }
}

// Against a stable comparison sort, on random lists of every size class and narrow key ranges
// (many ties, one byte only, the high byte only), with the scratch arrays reused from call to call.
TEST(DepthSortTest, MatchesAStableDescendingSort) {
  std::mt19937 rng(7);
  SortList list;
  list.entries = MakeZeroedArray<SortEntry>(MAX_TRIANGLES);
  for (const SortForm& form : SORT_FORMS) {
    for (int n : {0, 1, 2, 17, 1000, MAX_TRIANGLES}) {
      for (unsigned mask : {0x0003u, 0x00FFu, 0xFF00u, 0xFFFFu}) {
        std::vector<SortEntry> reference(n);
        for (int i = 0; i < n; ++i) {
          reference[i] = {uint16_t(rng() & mask), i, int32_t(rng()), int32_t(rng() & 1)};
          list.entries[i] = reference[i];
        }
        list.count = n;
        std::stable_sort(reference.begin(), reference.end(),
                         [](const SortEntry& a, const SortEntry& b) {
                           return a.depthKey > b.depthKey;
                         });
        form.sort(list);
        for (int i = 0; i < n; ++i) {
          ASSERT_EQ(list.entries[i].triangle, reference[i].triangle) << form.name << n << " " << i;
          ASSERT_EQ(list.entries[i].texture, reference[i].texture);
          ASSERT_EQ(list.entries[i].wireframe, reference[i].wireframe);
          ASSERT_EQ(list.entries[i].depthKey, reference[i].depthKey);
        }
      }
    }
  }
}

class FlushTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    Record();
  }
  // A front-facing triangle whose only on-screen candidate is its first corner, at (sx, sy).
  static int AddProbe(float sx, float sy) {
    return AddTriangle(AtScreen(sx, sy), AtScreen(sx + 2000, sy), AtScreen(sx, sy + 2000));
  }
};

TEST_F(FlushTest, EmptyListDrawsNothing) {
  sortList.count = 9;
  FlushFrame();
  EXPECT_EQ(sortList.count, 0);
  EXPECT_TRUE(sinkCalls.empty());
}

TEST_F(FlushTest, WithoutARenderTargetNothingIsSortedOrDrawn) {
  const int tex = AddTexture();
  AddTriangle(AtScreen(10, 10), AtScreen(50, 10), AtScreen(10, 50), tex, -1, 1);
  const Image target = render.renderTarget;
  render.renderTarget = Image{};
  sortList.count = 5;
  FlushFrame();
  EXPECT_EQ(sortList.count, 0);
  EXPECT_TRUE(sinkCalls.empty());
  // The same batch with the target back is drawn: the list was left as it was.
  render.renderTarget = target;
  FlushFrame();
  EXPECT_EQ(sortList.count, 1);
  EXPECT_FALSE(sinkCalls.empty());
}

TEST_F(FlushTest, ScreenTestIsInclusiveOnCornersOnly) {
  struct Case {
    float sx, sy;
    bool kept;
  };
  const Case cases[] = {{0, 0, true},       {0.01f, 100, true}, {510.99f, 100, true},
                        {511, 255, true},   {511.01f, 100, false}, {-0.01f, 100, false},
                        {100, 255.01f, false}, {100, -0.5f, false}};
  for (const Case& c : cases) {
    BeginFrame();
    AddProbe(c.sx, c.sy);
    FlushFrame();
    EXPECT_EQ(sortList.count, c.kept ? 1 : 0) << c.sx << " " << c.sy;
  }
  // Covering the whole screen with every corner outside it is not enough.
  BeginFrame();
  AddTriangle(AtScreen(-100, -100), AtScreen(1000, -100), AtScreen(-100, 1000));
  FlushFrame();
  EXPECT_EQ(sortList.count, 0);
  // The later corners are tested too.
  BeginFrame();
  AddTriangle(AtScreen(-100, 50), AtScreen(-50, 50), AtScreen(-100, 100));
  AddTriangle(AtScreen(-100, 50), AtScreen(300, 50), AtScreen(-100, 100));
  AddTriangle(AtScreen(-100, 50), AtScreen(-50, 50), AtScreen(10, 100));
  FlushFrame();
  ASSERT_EQ(sortList.count, 2);
}

TEST_F(FlushTest, BackFacesAndCornersBehindTheEyeAreDropped) {
  AddTriangle(AtScreen(10, 10), AtScreen(10, 20), AtScreen(20, 10));  // counter-clockwise
  RenderVertex behind = AtScreen(20, 20);
  behind.z = -0.001f;
  AddTriangle(AtScreen(10, 10), AtScreen(30, 10), behind);
  // A corner at exactly z = 0 is projected with d = -1 and the triangle passes the depth test.
  RenderVertex atEye;
  atEye.x = 0.5f;
  atEye.y = 0.25f;
  atEye.z = 0.0f;
  const int kept = AddTriangle(AtScreen(100, 100), AtScreen(100, 50), atEye);
  FlushFrame();
  ASSERT_EQ(sortList.count, 1);
  EXPECT_EQ(sortList.entries[0].triangle, kept);
  EXPECT_EQ(triangleList.slots[kept].v[2].sx, 128.0f);  // 0.5 * -256 + 256
  EXPECT_EQ(triangleList.slots[kept].v[2].sy, 64.0f);   // 0.25 * -256 + 128
  // Rejected triangles keep their freshly projected corners.
  EXPECT_EQ(triangleList.slots[0].v[1].sy, 20.0f);
}

TEST_F(FlushTest, EntriesAreSortedFarToNearAndCarryTheTriangleState) {
  const int tex = AddTexture();
  const int near = AddTriangle(AtScreen(10, 10, 10), AtScreen(20, 10, 10), AtScreen(10, 20, 10),
                               tex, -1, 1);
  const int far = AddTriangle(AtScreen(10, 10, 20), AtScreen(20, 10, 20), AtScreen(10, 20, 20),
                              tex, -1, 0);
  RenderVertex a = AtScreen(10, 10, 508.3f), b = AtScreen(20, 10, 508.3f),
               c = AtScreen(10, 20, 508.3f);
  const int wrapped = AddTriangle(a, b, c, -1, -1, 0);
  const int alsoNear = AddTriangle(AtScreen(30, 10, 10), AtScreen(40, 10, 10),
                                   AtScreen(30, 20, 10), tex, -1, 0);
  FlushFrame();
  ASSERT_EQ(sortList.count, 4);
  const int order[] = {far, near, alsoNear, wrapped};
  const int keys[] = {33800, 33150, 33150, 3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(sortList.entries[i].triangle, order[i]) << i;
    EXPECT_EQ(sortList.entries[i].depthKey, keys[i]) << i;
  }
  EXPECT_EQ(sortList.entries[1].texture, tex);
  EXPECT_EQ(sortList.entries[1].wireframe, 1);
  EXPECT_EQ(sortList.entries[3].texture, -1);
}

TEST_F(FlushTest, WithoutCapTextureNothingIsFilledButOutlinesAreDrawn) {
  const int tex = AddTexture();
  DisableCap(CAP_TEXTURE);
  AddTriangle(AtScreen(10, 10), AtScreen(50, 10), AtScreen(10, 50), tex, -1, 1);
  AddTriangle(AtScreen(60, 10), AtScreen(90, 10), AtScreen(60, 50), tex, -1, 0);
  FlushFrame();
  ASSERT_EQ(sortList.count, 2);
  EXPECT_EQ(sortList.entries[0].texture, -1);
  EXPECT_EQ(sortList.entries[1].texture, -1);
  EXPECT_EQ(Count(SinkCall::TEXTURED), 0);
  EXPECT_EQ(Count(SinkCall::WIRE), 1);
  EnableCap(CAP_TEXTURE);
  sinkCalls.clear();
  FlushFrame();
  EXPECT_EQ(Count(SinkCall::TEXTURED), 2);
}

TEST_F(FlushTest, FlushingTwiceDrawsTwice) {
  const int tex = AddTexture();
  AddTriangle(AtScreen(10, 10), AtScreen(50, 10), AtScreen(10, 50), tex);
  FlushFrame();
  FlushFrame();
  EXPECT_EQ(Count(SinkCall::TEXTURED), 2);
  BeginFrame();
  FlushFrame();
  EXPECT_EQ(Count(SinkCall::TEXTURED), 2);
}

using FlushStressTest = RendererFixture;

// Random triangles of every kind through the real rasterizers with a real texture and lightmap:
// whatever the coordinates, nothing is written outside the frame (the bands stay black, and the
// sanitizers see every stray write beyond the screen buffer).
TEST_F(FlushStressTest, RandomTrianglesNeverWriteOutsideTheFrame) {
  const int tex = AddTexture(0xFF102030u);
  const int light = AddTexture(0x80808080u);
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            1e30f, -1e30f, 0.0f, -0.0f, 1e-30f, 3e9f, -3e9f};
  auto coordinate = [&](float scale) {
    const unsigned pick = rng() % 64;
    if (pick == 0) return specials[rng() % std::size(specials)];
    return (unit(rng) * 2.0f - 1.0f) * scale;
  };
  const int batches = 12;
  const int perBatch = 25000;
  int drawn = 0;
  for (int b = 0; b < batches; ++b) {
    BeginFrame();
    render.blendMode = b % 3 == 0 ? 4 : (b % 3 == 1 ? 1 : 7);
    if (b == batches - 1) DisableCap(CAP_TEXTURE);
    for (int i = 0; i < perBatch; ++i) {
      RenderVertex v[3];
      // Mostly small triangles near the screen, some huge ones, some degenerate to the eye.
      const float scale = (rng() % 8 == 0) ? 5000.0f : 300.0f;
      const float cx = coordinate(scale), cy = coordinate(scale);
      const float cz = rng() % 16 == 0 ? coordinate(2.0f) : unit(rng) * 600.0f;
      const float size = rng() % 4 == 0 ? 200.0f : 8.0f;
      for (RenderVertex& c : v) {
        c.x = cx + coordinate(size);
        c.y = cy + coordinate(size);
        c.z = rng() % 32 == 0 ? coordinate(1000.0f) : cz + coordinate(size * 0.1f);
        c.u = coordinate(rng() % 8 == 0 ? 1e9f : 300.0f);
        c.v = coordinate(rng() % 8 == 0 ? 1e9f : 300.0f);
        c.lu = coordinate(300.0f);
        c.lv = coordinate(300.0f);
      }
      AddTriangle(v[0], v[1], v[2], tex, rng() % 2 ? light : -1, rng() % 16 == 0);
    }
    FlushFrame();
    drawn += sortList.count;
    ASSERT_TRUE(BandsAreBlack()) << "batch " << b;
  }
  EXPECT_GT(drawn, batches * perBatch / 20);  // the run did exercise the rasterizers
}

// The flush's side-by-side projection and tests against the plain ones: the same answer and the
// same screen positions, bit for bit, with corners at the eye (+0 and -0), behind it, off screen,
// NaN and infinities, under the show's projection and others.
TEST(ProjectAndTestTest, Sse2MatchesScalarBitForBit) {
  if (!QV_SIMD_SSE2) GTEST_SKIP() << "built without the SSE2 forms";
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const float specials[] = {0.0f, -0.0f, NAN, INFINITY, -INFINITY, 1e-38f, 1e30f};
  int kept = 0;
  int dropped = 0;
  for (int n = 0; n < 40000; ++n) {
    Projection p;
    if (n % 3 == 1) p = Projection{300.0f, 100.0f, 50.0f, 1.5f, 0.75f};
    if (n % 3 == 2) p = Projection{unit(rng) * 500.0f, 7.0f, -3.0f, unit(rng), unit(rng)};
    RenderTriangle plain;
    const float cx = unit(rng) * 40.0f, cy = unit(rng) * 20.0f;
    for (int k = 0; k < 3; ++k) {
      RenderVertex& v = plain.v[k];
      v.z = unit(rng) * 30.0f + 35.0f;
      v.x = cx + unit(rng) * 5.0f;
      v.y = cy + unit(rng) * 5.0f;
      v.u = float(n), v.clipDist = float(k);
      if (rng() % 11 == 0) (&v.x)[rng() % 3] = specials[rng() % 7];
    }
    RenderTriangle wide = plain;
    const bool keep = ProjectAndTestScalar(p, plain);
    ASSERT_EQ(ProjectAndTest(p, wide), keep) << n;
    ASSERT_EQ(std::memcmp(&plain, &wide, sizeof plain), 0) << n;
    (keep ? kept : dropped)++;
  }
  EXPECT_GT(kept, 5000);
  EXPECT_GT(dropped, 5000);
}

}  // namespace
