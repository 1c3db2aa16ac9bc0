// Tests of the frame buffer, its black bands and the primitive pixel operations.
#include "image/image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FrameBufferTest : public ::testing::Test {
 protected:
  // Each test gets a freshly initialised frame buffer, and TearDown releases it.
  void SetUp() override { FrameBufferInit(); }
  void TearDown() override { FrameBufferRelease(); }
};

bool BandsAreBlack() {
  const uint32_t* screen = frameBufferState.screenBuffer;
  // Checks the 64 screen rows above the frame and the 64 rows starting at row 320, below it.
  for (int i = 0; i < WIDTH * 64; ++i) {
    if (screen[i] != 0 || screen[WIDTH * 320 + i] != 0) return false;
  }
  return true;
}

TEST_F(FrameBufferTest, FrameSitsAtRow64OfTheScreenWithRowOffsets) {
  EXPECT_EQ(FrameBuffer.width, WIDTH);
  EXPECT_EQ(FrameBuffer.height, HEIGHT);
  EXPECT_EQ(FrameBuffer.hasAlpha, 0);
  // The frame starts 64 rows into the screen buffer.
  EXPECT_EQ(FrameBuffer.pixels, frameBufferState.screenBuffer + WIDTH * 64);
  // Row offsets are counted from the frame's first pixel, not from the screen's.
  for (int y = 0; y < HEIGHT; ++y) ASSERT_EQ(frameBufferState.rowOffsets[y], y * WIDTH);
}

TEST_F(FrameBufferTest, FillAndClearTouchOnlyTheFrame) {
  ImageFill(FrameBuffer, 0xFFFFFFFFu);
  EXPECT_TRUE(BandsAreBlack());
  EXPECT_EQ(FrameBuffer.pixels[0], 0xFFFFFFFFu);
  EXPECT_EQ(FrameBuffer.pixels[WIDTH * HEIGHT - 1], 0xFFFFFFFFu);
  FrameBufferClear();
  EXPECT_TRUE(BandsAreBlack());
  for (int i = 0; i < WIDTH * HEIGHT; ++i) ASSERT_EQ(FrameBuffer.pixels[i], 0u);
}

TEST_F(FrameBufferTest, PutPixelWritesOnlyInsideTheImage) {
  // These points lie one past each edge, or far to the left; none may reach the frame or its
  // bands.
  const int cases[][2] = {{-1, 0}, {0, -1}, {WIDTH, 0}, {0, HEIGHT}, {WIDTH, HEIGHT}, {-100000, 5}};
  for (auto& c : cases) PutPixel(FrameBuffer, c[0], c[1], 0xFFFFFFFFu);
  EXPECT_TRUE(BandsAreBlack());
  for (int i = 0; i < WIDTH * HEIGHT; ++i) ASSERT_EQ(FrameBuffer.pixels[i], 0u);
  PutPixel(FrameBuffer, WIDTH - 1, HEIGHT - 1, 7);
  EXPECT_EQ(FrameBuffer.pixels[WIDTH * HEIGHT - 1], 7u);
  PutPixel(FrameBuffer, 3, 2, 9);
  EXPECT_EQ(FrameBuffer.pixels[2 * WIDTH + 3], 9u);
}

TEST(PackColour, TakesEachChannelModulo256) {
  EXPECT_EQ(PackColour(255, 255, 255, 255), 0xFFFFFFFFu);
  // The layout is alpha << 24 | red << 16 | green << 8 | blue.
  EXPECT_EQ(PackColour(1, 2, 3, 4), 0x04010203u);
  EXPECT_EQ(PackColour(256, 0, 0, 0), 0u);
  // -1 wraps to 255, just as 256 wraps to 0 on the line above.
  EXPECT_EQ(PackColour(-1, 0, 0, 0), 0x00FF0000u);
}

TEST(ImageFill, ZeroSizedImageWritesNothing) {
  uint32_t canary = 0x12345678u;
  // A valid pointer with a zero side must still be left untouched.
  ImageFill(Image{0, 5, &canary, 0}, 0);
  ImageFill(Image{5, 0, &canary, 0}, 0);
  EXPECT_EQ(canary, 0x12345678u);
}

TEST(ImageCreate, GivesAnOwnedBlockOfTheRequestedSize) {
  Image image = ImageCreate(3, 2);
  ASSERT_NE(image.pixels, nullptr);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.hasAlpha, 0);
  ImageFill(image, 5);
  EXPECT_EQ(image.pixels[5], 5u);
  ImageFree(image);
  // ImageFree sets the pointer to null.
  EXPECT_EQ(image.pixels, nullptr);
}

// A zero side gives an image of that shape without pixels; it is never shrunk to 0 x 0.
TEST(ImageCreate, KeepsTheSidesItWasAskedForWhenOneIsZero) {
  struct Case {
    int width, height;
    int expectedWidth, expectedHeight;
  } cases[] = {{0, 4, 0, 4}, {4, 0, 4, 0}, {0, 0, 0, 0}, {-3, 2, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Image image = ImageCreate(c.width, c.height);
    EXPECT_EQ(image.width, c.expectedWidth);
    EXPECT_EQ(image.height, c.expectedHeight);
    EXPECT_EQ(image.pixels, nullptr);
    // A pixel-less image has nothing to write, so this call must not fault.
    ImageFill(image, 7);  // nothing to write
    ImageFree(image);
  }
}

}  // namespace
