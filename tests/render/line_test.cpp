// Tests of Bresenham lines and triangle outlines.
#include "render/line.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "image/image.h"
#include "render/render_state.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Each test gets a freshly initialised frame buffer and a default render state whose render target
// is that buffer, so DrawLine writes where Lit reads.
class LineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FrameBufferInit();
    render = RenderState{};
    render.renderTarget = FrameBuffer;
  }
  // The state is reset before the buffer is released, so render no longer refers to the pixels
  // when they go.
  void TearDown() override {
    render = RenderState{};
    FrameBufferRelease();
  }
  // Collects every pixel exactly equal to colour, scanning row by row; the set orders by (x, y),
  // so comparisons ignore the order in which a line lit them.
  static Pixels Lit(uint32_t colour = 0xFFFFFFFFu) {
    Pixels lit;
    for (int y = 0; y < HEIGHT; ++y) {
      for (int x = 0; x < WIDTH; ++x) {
        if (FrameBuffer.pixels[y * WIDTH + x] == colour) lit.insert({x, y});
      }
    }
    return lit;
  }
};

TEST_F(LineTest, PixelLists) {
  struct Case {
    int x0, y0, x1, y1;
    Pixels expected;
  };
  // Each line is listed in both directions with the same set, so the result must not depend on
  // endpoint order; e.g. 0,0 to 5,2 steps y at x = 2 and x = 4 either way.
  const std::vector<Case> cases = {
      {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {5, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},  // runs from the left end
      {3, 0, 3, 4, {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}}},
      {3, 4, 3, 0, {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}}},
      {7, 7, 7, 7, {{7, 7}}},
      {0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {0, 4, 4, 0, {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {4, 0}}},
      {10, 10, 11, 15, {{10, 10}, {10, 11}, {10, 12}, {11, 13}, {11, 14}, {11, 15}}},
      {11, 15, 10, 10, {{10, 10}, {10, 11}, {10, 12}, {11, 13}, {11, 14}, {11, 15}}},
      {20, 5, 14, 7, {{14, 7}, {15, 7}, {16, 6}, {17, 6}, {18, 6}, {19, 5}, {20, 5}}},
  };
  for (const Case& c : cases) {
    // Cleared per case so the previous line's pixels do not join this case's set.
    FrameBufferClear();
    DrawLine(c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFFu);
    EXPECT_EQ(Lit(), c.expected) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
  }
}

TEST_F(LineTest, PixelsOutsideTheTargetAreSkipped) {
  DrawLine(-5, 3, 5, 3, 0xFF00FF00u);
  EXPECT_EQ(Lit(0xFF00FF00u).size(), 6u);  // x 0 to 5
  // This line heads down and right off the target from its bottom-right area, so only its first
  // pixel may be lit.
  DrawLine(WIDTH - 2, HEIGHT - 1, WIDTH + 30, HEIGHT + 40, 0xFF0000FFu);
  EXPECT_EQ(Lit(0xFF0000FFu), (Pixels{{WIDTH - 2, HEIGHT - 1}}));
  // Skipped pixels must leave both stretches of the screen buffer checked here at zero: the WIDTH
  // * 64 entries from 0 and those from WIDTH * 320.
  for (int i = 0; i < WIDTH * 64; ++i) {
    ASSERT_EQ(frameBufferState.screenBuffer[i], 0u);
    ASSERT_EQ(frameBufferState.screenBuffer[WIDTH * 320 + i], 0u);
  }
}

// Corners are truncated, not rounded: 10.9, 20.5 and 20.99 become 10, 20 and 20, giving corners
// (10,10), (20,10) and (10,20), whose slanted edge lights x + y = 30.
TEST_F(LineTest, WireTriangleTruncatesCorners) {
  RenderTriangle t;
  t.v[0].sx = 10.9f, t.v[0].sy = 10.2f;
  t.v[1].sx = 20.5f, t.v[1].sy = 10.7f;
  t.v[2].sx = 10.1f, t.v[2].sy = 20.99f;
  DrawWireTriangle(t, 0xFFABCDEFu);
  Pixels expected;
  for (int x = 10; x <= 20; ++x) expected.insert({x, 10});   // (10,10) - (20,10)
  for (int y = 10; y <= 20; ++y) expected.insert({10, y});   // (10,20) - (10,10)
  for (int x = 10; x <= 20; ++x) expected.insert({x, 30 - x});  // (20,10) - (10,20)
  EXPECT_EQ(Lit(0xFFABCDEFu), expected);
}

}  // namespace
