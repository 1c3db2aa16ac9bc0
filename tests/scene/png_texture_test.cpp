// Tests of PNG textures registered with the renderer: consecutive ids, names cut to their field, and
// a missing file registered empty.
#include <gtest/gtest.h>
#include <png.h>

#include <string>

#include "image/image.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "tests/support/chunks.h"
#include "tests/support/png_writer.h"

namespace {

using testsupport::ChunkFromBytes;
using testsupport::MissingChunk;
using testsupport::PngLayout;
using testsupport::WritePng;

// The picture is 9 pixels wide and 7 high, so pixel (x, y) sits at index y * W + x of the
// registered image: (2, 1) is at 9 + 2 = 11.
constexpr int W = 9;
constexpr int H = 7;

// Each byte mixes x, y and the channel with different multipliers and wraps to 8 bits through the
// cast: (2, 1, 0) gives 58 + 53 + 0 + 3 = 114.
uint8_t Sample(int x, int y, int channel) { return static_cast<uint8_t>(x * 29 + y * 53 + channel * 71 + 3); }

// A W x H RGBA picture in which every byte differs from its neighbours.
std::string Picture() {
  PngLayout layout;
  layout.width = W;
  layout.height = H;
  layout.colourType = PNG_COLOR_TYPE_RGBA;
  for (int y = 0; y < H; ++y) {
    std::string row;
    for (int x = 0; x < W; ++x) {
      // Each row holds channels 0 to 3 of every pixel in turn, so a row is W * 4 = 36 bytes.
      for (int c = 0; c < 4; ++c) row.push_back(static_cast<char>(Sample(x, y, c)));
    }
    layout.rows.push_back(row);
  }
  return WritePng(layout);
}

class LoadPngTextureTest : public ::testing::Test {
 protected:
  // Shutting down after each test empties the texture registry, so a later test's first
  // registration takes slot 0 again.
  void TearDown() override { RendererShutdown(); }
};

TEST_F(LoadPngTextureTest, RegistersPixelsWithConsecutiveIdsAndKeepsNineteenCharacters) {
  RendererShutdown();
  const std::string file = Picture();
  SceneTexture first, second;
  EXPECT_EQ(first.LoadPngTexture(ChunkFromBytes(file, "wall.png")), 1);
  // The name field keeps 19 characters, and "a_very_long_texture" is exactly those 19.
  EXPECT_EQ(second.LoadPngTexture(ChunkFromBytes(file, "a_very_long_texture_name.png")), 1);
  EXPECT_STREQ(first.name, "wall.png");
  EXPECT_STREQ(second.name, "a_very_long_texture");
  EXPECT_EQ(second.id, first.id + 1);
  // The pixels are read back through the renderer's slot for the id, not from the SceneTexture.
  const Image& registered = render.textures.slots[first.id].image;
  ASSERT_EQ(registered.width, W);
  ASSERT_EQ(registered.height, H);
  EXPECT_EQ(registered.pixels[W + 2], PackColour(Sample(2, 1, 0), Sample(2, 1, 1), Sample(2, 1, 2), Sample(2, 1, 3)));
}

TEST_F(LoadPngTextureTest, MissingFileIsRegisteredEmptyAndStillReturnsOne) {
  RendererShutdown();
  SceneTexture texture;
  testing::internal::CaptureStdout();
  EXPECT_EQ(texture.LoadPngTexture(MissingChunk("gone.png")), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "gone.png");
  // The failed load still takes a slot: id 0, a count of 1 and an image of width 0.
  EXPECT_EQ(texture.id, 0);
  EXPECT_EQ(render.textures.count, 1);
  EXPECT_EQ(render.textures.slots[0].image.width, 0);
}

}  // namespace
