// Tests of the renderer's state: capabilities, parameters, bindings, texture registry, clip planes.
#include "render/render_state.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/flush.h"
#include "render/renderer.h"
#include "render/triangle_list.h"

namespace {

class RenderStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The frame buffer is set up first because RendererInit copies it into the render target, as
    // the next test checks; TearDown undoes both in reverse order.
    FrameBufferInit();
    RendererInit();
  }
  void TearDown() override {
    RendererShutdown();
    FrameBufferRelease();
  }
};

TEST_F(RenderStateTest, FreshRendererHasDefaultsAndCopiesTheFrameBuffer) {
  EXPECT_EQ(render.capTexture, 0);
  EXPECT_EQ(render.capReserved, 0);
  EXPECT_EQ(render.capEnvMap, 0);
  EXPECT_EQ(render.capEnvMapLightmap, 0);
  EXPECT_EQ(render.capWireframe, 0);
  EXPECT_EQ(render.lightmapBlend, 0);
  // Defaults: blend mode 4, nothing bound (-1), focal length 256, centre (256, 128).
  EXPECT_EQ(render.blendMode, 4);
  EXPECT_EQ(render.currentTexture, -1);
  EXPECT_EQ(render.currentLightmap, -1);
  EXPECT_EQ(render.textures.count, 0);
  EXPECT_EQ(render.renderTarget.pixels, FrameBuffer.pixels);
  EXPECT_EQ(render.renderTarget.width, WIDTH);
  EXPECT_EQ(render.renderTarget.height, HEIGHT);
  EXPECT_EQ(render.focalLength, 256.0f);
  EXPECT_EQ(render.centerX, 256);
  EXPECT_EQ(render.centerY, 128);
  // Both lists are allocated by RendererInit.
  ASSERT_NE(triangleList.slots, nullptr);
  ASSERT_NE(sortList.entries, nullptr);
}

TEST_F(RenderStateTest, CapabilitiesSwitchOnlyKnownCodes) {
  struct Case {
    int code;
    // A member pointer lets one table check that each code toggles only its own flag.
    int RenderState::*flag;
  };
  const Case cases[] = {{CAP_TEXTURE, &RenderState::capTexture},
                        {CAP_RESERVED, &RenderState::capReserved},
                        {CAP_ENV_MAP, &RenderState::capEnvMap},
                        {CAP_ENV_MAP_LIGHTMAP, &RenderState::capEnvMapLightmap},
                        {CAP_WIREFRAME, &RenderState::capWireframe}};
  for (const Case& c : cases) {
    EnableCap(c.code);
    EXPECT_EQ(render.*c.flag, 1) << std::hex << c.code;
    DisableCap(c.code);
    EXPECT_EQ(render.*c.flag, 0) << std::hex << c.code;
  }
  // Unknown codes change nothing, on or off.
  EnableCap(CAP_WIREFRAME);
  // With wireframe on, the unknown codes 0x2002, 0x1006 and 0x1000 must leave every flag as it
  // was.
  EnableCap(0x2002);
  DisableCap(0x1006);
  DisableCap(0x1000);
  for (const Case& c : cases) {
    EXPECT_EQ(render.*c.flag, c.code == CAP_WIREFRAME ? 1 : 0) << std::hex << c.code;
  }
}

TEST_F(RenderStateTest, OnlyCode0x1001ReachesTheLightmapBlend) {
  // Any code other than 0x1001, e.g. 0x2002 or 0x1234, sets blendMode; 0x1001 sets lightmapBlend
  // and leaves blendMode alone.
  SetRenderParam(0x2002, 7);
  EXPECT_EQ(render.blendMode, 7);
  SetRenderParam(0x1234, 1);
  EXPECT_EQ(render.blendMode, 1);
  EXPECT_EQ(render.lightmapBlend, 0);
  SetRenderParam(0x1001, 3);
  EXPECT_EQ(render.lightmapBlend, 3);
  EXPECT_EQ(render.blendMode, 1);
}

TEST_F(RenderStateTest, BindingsStoreIdsUnchecked) {
  // Ids are stored without a range check; -1 returns to unbound.
  BindTexture(42);
  BindLightmap(7);
  EXPECT_EQ(render.currentTexture, 42);
  EXPECT_EQ(render.currentLightmap, 7);
  BindTexture(-1);
  EXPECT_EQ(render.currentTexture, -1);
}

TEST_F(RenderStateTest, CreateTextureCopiesPixelsAndHandsOutIdsInOrder) {
  auto* pixels = new uint32_t[6]{1, 2, 3, 4, 5, 6};
  // Ids come out in creation order, 0 then 1; the first caller buffer is deleted and slot 0 still
  // reads back 1 to 6.
  EXPECT_EQ(CreateTexture(3, 2, 4, pixels), 0);
  delete[] pixels;  // the registry holds its own copy
  std::vector<uint32_t> other(4, 0xAABBCCDDu);
  EXPECT_EQ(CreateTexture(2, 2, 4, other.data()), 1);
  const Image& first = render.textures.slots[0].image;
  ASSERT_EQ(first.width, 3);
  ASSERT_EQ(first.height, 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(first.pixels[i], uint32_t(i + 1));
  EXPECT_EQ(render.textures.slots[1].image.pixels[3], 0xAABBCCDDu);
  EXPECT_EQ(render.textures.count, 2);
}

TEST_F(RenderStateTest, RegistryRefusesThe256thTexture) {
  const uint32_t pixel = 0;
  // Ids 0 to MAX_TEXTURES - 1 are accepted; the next call returns -1, writes a message containing
  // "refused" to stderr and leaves the count unchanged.
  for (int i = 0; i < MAX_TEXTURES; ++i) ASSERT_EQ(CreateTexture(1, 1, 4, &pixel), i);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(CreateTexture(1, 1, 4, &pixel), -1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
  EXPECT_EQ(render.textures.count, MAX_TEXTURES);
}

// An adopted image is the texture CreateTexture would make of it, without the copy: the same sides
// and pixels, no alpha flag, the next id; refused (and freed) once the registry is full.
TEST_F(RenderStateTest, AdoptTextureKeepsTheImageAsCreateTextureWouldCopyIt) {
  Image image = ImageCreate(3, 2);
  // hasAlpha is set on the source, yet the adopted slot must match the copied one, which carries
  // no alpha flag.
  for (int i = 0; i < 6; ++i) image.pixels[i] = 0x80000000u | uint32_t(i);
  image.hasAlpha = 1;
  const uint32_t* pixels = image.pixels;
  EXPECT_EQ(CreateTexture(3, 2, 4, pixels), 0);
  EXPECT_EQ(AdoptTexture(image), 1);
  EXPECT_EQ(AdoptTexture(Image{}), 2);  // a failed decode: a slot without pixels, as a copy gives
  const Image& copied = render.textures.slots[0].image;
  const Image& adopted = render.textures.slots[1].image;
  // The adopted slot keeps the very same pixel pointer, with no copy.
  EXPECT_EQ(adopted.pixels, pixels);
  EXPECT_EQ(adopted.width, copied.width);
  EXPECT_EQ(adopted.height, copied.height);
  EXPECT_EQ(adopted.hasAlpha, copied.hasAlpha);
  EXPECT_EQ(std::vector<uint32_t>(adopted.pixels, adopted.pixels + 6),
            std::vector<uint32_t>(copied.pixels, copied.pixels + 6));
  EXPECT_EQ(render.textures.slots[2].image.pixels, nullptr);
  const uint32_t pixel = 0;
  while (render.textures.count < MAX_TEXTURES) CreateTexture(1, 1, 4, &pixel);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(AdoptTexture(ImageCreate(4, 4)), -1);  // freed: the leak checker of the sanitizer build sees it
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
  EXPECT_EQ(render.textures.count, MAX_TEXTURES);
}

TEST_F(RenderStateTest, ShutdownEmptiesTheRegistry) {
  const uint32_t pixels[4] = {};
  // Two textures and a capability are set so that shutdown has something to clear.
  CreateTexture(2, 2, 4, pixels);
  CreateTexture(2, 2, 4, pixels);
  EnableCap(CAP_WIREFRAME);
  RendererShutdown();
  EXPECT_EQ(render.textures.count, 0);
  for (const TextureSlot& slot : render.textures.slots) {
    EXPECT_EQ(slot.image.width, 0);
    EXPECT_EQ(slot.image.height, 0);
    EXPECT_EQ(slot.image.pixels, nullptr);
  }
  EXPECT_EQ(render.capWireframe, 0);
  EXPECT_EQ(triangleList.slots, nullptr);
  EXPECT_EQ(sortList.entries, nullptr);
  // TearDown calls RendererShutdown again, so the renderer must be live.
  RendererInit();  // for TearDown
}

TEST_F(RenderStateTest, ClipPlanesNarrowTheViewAHairInside) {
  const ClipPlane* p = render.clipPlanes;
  // left, right, top, bottom, near
  EXPECT_EQ(p[0].nx, 0.708559752f);
  EXPECT_EQ(p[0].nz, 0.705650806f);
  EXPECT_EQ(p[1].nx, -0.708559752f);
  EXPECT_EQ(p[1].nz, 0.705650806f);
  EXPECT_EQ(p[2].ny, 0.89586699f);
  EXPECT_EQ(p[2].nz, 0.444322377f);
  EXPECT_EQ(p[3].ny, -0.89586699f);
  EXPECT_EQ(p[3].nz, 0.444322377f);
  EXPECT_EQ(p[0].ny, 0.0f);
  EXPECT_EQ(p[2].nx, 0.0f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i].threshold, 0.0f);
  EXPECT_EQ(p[4].nx, 0.0f);
  EXPECT_EQ(p[4].ny, 0.0f);
  EXPECT_EQ(p[4].nz, 1.0f);
  EXPECT_EQ(p[4].threshold, -10.0f);
  // Where the side planes meet the screen: sx = 256 + 256 * nz / nx at z = 1 on the plane.
  EXPECT_NEAR(256.0 - 256.0 * p[0].nz / p[0].nx, 1.051, 0.001);
  EXPECT_NEAR(256.0 + 256.0 * p[1].nz / -p[1].nx, 510.949, 0.001);
  EXPECT_NEAR(128.0 - 256.0 * p[2].nz / p[2].ny, 1.032, 0.001);
}

TEST_F(RenderStateTest, BeginFrameEmptiesBothLists) {
  // Non-zero counts show that BeginFrame resets both to 0.
  triangleList.count = 5;
  sortList.count = 3;
  BeginFrame();
  EXPECT_EQ(triangleList.count, 0);
  EXPECT_EQ(sortList.count, 0);
}

}  // namespace
