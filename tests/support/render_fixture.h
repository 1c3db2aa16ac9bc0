// A renderer on a real frame buffer with recorders in place of the rasterizers and the outliner.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "image/image.h"
#include "render/matrix.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "render/triangle_dispatch.h"
#include "render/triangle_list.h"

// One call that reached a rasterizer or the outliner.
struct SinkCall {
  enum Kind { TEXTURED, LIGHTMAPPED, WIRE } kind;
  RenderTriangle triangle;
  uint32_t* texturePixels = nullptr;
  uint32_t* lightmapPixels = nullptr;
  uint32_t colour = 0;
  int blendMode = 0;  // PARAM_BLEND_MODE at the time of the call
};

inline std::vector<SinkCall> sinkCalls;

inline void RecordTextured(Image texture, const RenderTriangle& t) {
  sinkCalls.push_back({SinkCall::TEXTURED, t, texture.pixels, nullptr, 0, render.blendMode});
}
inline void RecordLightmapped(Image texture, Image lightmap, const RenderTriangle& t) {
  sinkCalls.push_back(
      {SinkCall::LIGHTMAPPED, t, texture.pixels, lightmap.pixels, 0, render.blendMode});
}
inline void RecordWire(const RenderTriangle& t, uint32_t colour) {
  sinkCalls.push_back({SinkCall::WIRE, t, nullptr, nullptr, colour, render.blendMode});
}

class RendererFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    FrameBufferInit();
    RendererInit();
    EnableCap(CAP_TEXTURE);
    LoadIdentity();
    BeginFrame();
    sinkCalls.clear();
  }
  void TearDown() override {
    TriangleSinksReset();
    RendererShutdown();
    FrameBufferRelease();
    sinkCalls.clear();
  }

  static void Record() {
    triangleSinks.textured = RecordTextured;
    triangleSinks.lightmapped = RecordLightmapped;
    triangleSinks.wire = RecordWire;
  }

  // A 256 x 256 texture whose texel i is base + i.
  static int AddTexture(uint32_t base = 0xFF000000u, int w = 256, int h = 256) {
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = base + uint32_t(i);
    return CreateTexture(w, h, 4, pixels.data());
  }

  // Eye-space corner that projects to screen (sx, sy) at depth z: sx = 256 + 256 x / z.
  static RenderVertex AtScreen(float sx, float sy, float z = 256.0f) {
    RenderVertex v;
    v.x = (sx - 256.0f) * z / 256.0f;
    v.y = (sy - 128.0f) * z / 256.0f;
    v.z = z;
    return v;
  }

  // Appends a triangle to the list as submission would have left it.
  static int AddTriangle(const RenderVertex& a, const RenderVertex& b, const RenderVertex& c,
                         int texture = -1, int lightmap = -1, int wireframe = 0) {
    const int i = triangleList.count++;
    triangleList.slots[i] = RenderTriangle{{a, b, c}};
    triangleList.textureId[i] = texture;
    triangleList.lightmapId[i] = lightmap;
    triangleList.wireframe[i] = wireframe;
    return i;
  }

  static int Count(SinkCall::Kind kind) {
    int n = 0;
    for (const SinkCall& c : sinkCalls) n += c.kind == kind;
    return n;
  }

  static bool BandsAreBlack() {
    const uint32_t* screen = frameBufferState.screenBuffer;
    for (int i = 0; i < WIDTH * 64; ++i) {
      if (screen[i] != 0 || screen[WIDTH * 320 + i] != 0) return false;
    }
    return true;
  }
};
