// Tests that the two triangle fills draw into the render target in the render state's modes.
#include "render/rasterizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/render_state.h"
#include "render/renderer.h"
#include "render/triangle_fill.h"
#include "tests/support/random_pixels.h"

namespace {

using testsupport::RandomPixels;

// Three corners with fractional screen positions plus texture (u, v) and lightmap (lu, lv)
// coordinates.
RenderTriangle SampleTriangle() {
  RenderTriangle t;
  const float corners[3][6] = {{3.5f, 2.2f, 10, 20, 0, 0}, {60.3f, 17.8f, 90, 40, 120, 30}, {20.1f, 45.6f, 30, 100, 10, 200}};
  for (int i = 0; i < 3; ++i) {
    t.v[i].sx = corners[i][0];
    t.v[i].sy = corners[i][1];
    t.v[i].u = corners[i][2];
    t.v[i].v = corners[i][3];
    t.v[i].lu = corners[i][4];
    t.v[i].lv = corners[i][5];
  }
  return t;
}

class RasterizerEntry : public testing::Test {
 protected:
  // RendererShutdown undoes the render state this test writes into.
  void TearDown() override { RendererShutdown(); }
};

TEST_F(RasterizerEntry, DrawsIntoTheRenderTargetInTheCurrentModes) {
  // Random 256 x 256 texture and lightmap with distinct seeds, and a random 64 x 48 background.
  std::vector<uint32_t> texels = RandomPixels(65536, 1), lumels = RandomPixels(65536, 2);
  const Image texture{256, 256, texels.data(), 0}, lightmap{256, 256, lumels.data(), 0};
  const std::vector<uint32_t> background = RandomPixels(64 * 48, 3);
  const RenderTriangle t = SampleTriangle();
  struct ModeCase {
    int blend, lightmapBlend;
  };
  // For each pair of blend modes and both fills, the Draw entry (which reads render) and the Fill
  // kernel (which gets the same settings in a FillMode) draw into separate copies of the
  // background and must produce identical pixels.
  for (const ModeCase& m : {ModeCase{4, 0}, ModeCase{7, 0}, ModeCase{1, 2}, ModeCase{9, 0}}) {
    for (bool lightmapped : {false, true}) {
      std::vector<uint32_t> viaState = background, viaKernel = background;
      render.renderTarget = Image{64, 48, viaState.data(), 0};
      render.blendMode = m.blend;
      render.lightmapBlend = m.lightmapBlend;
      FillMode mode;
      mode.target = Image{64, 48, viaKernel.data(), 0};
      mode.blendMode = m.blend;
      mode.lightmapBlend = m.lightmapBlend;
      if (lightmapped) {
        DrawLightmappedTriangle(texture, lightmap, t);
        FillLightmappedTriangle(mode, texture, lightmap, t);
      } else {
        DrawTexturedTriangle(texture, t);
        FillTexturedTriangle(mode, texture, t);
      }
      EXPECT_EQ(viaState, viaKernel) << m.blend << " " << m.lightmapBlend << " " << lightmapped;
      // Of the modes tried, only blend mode 9 leaves the background unchanged.
      EXPECT_EQ(viaState == background, m.blend == 9) << m.blend << " " << lightmapped;
    }
  }
}

}  // namespace
