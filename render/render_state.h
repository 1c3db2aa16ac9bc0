// The renderer's global state: capabilities, parameters, bindings, texture registry, render target.
#pragma once

#include <cstdint>

#include "image/image.h"

constexpr int CAP_TEXTURE = 0x1001;
constexpr int CAP_RESERVED = 0x1002;
constexpr int CAP_ENV_MAP = 0x1003;
constexpr int CAP_ENV_MAP_LIGHTMAP = 0x1004;
constexpr int CAP_WIREFRAME = 0x1005;

constexpr int PARAM_LIGHTMAP_BLEND = 0x1001;
constexpr int PARAM_BLEND_MODE = 0x2002;  // any code but 0x1001 reaches the blend mode

constexpr int MAX_TEXTURES = 255;
constexpr int MAX_TRIANGLES = 32000;

// One registered texture or lightmap; the slot owns its pixel array.
struct TextureSlot {
  Image image;
};

struct TextureRegistry {
  TextureSlot slots[MAX_TEXTURES];
  int count = 0;
};

// A plane through or near the eye: a point is inside when nx*x + ny*y + nz*z >= threshold.
struct ClipPlane {
  float nx = 0, ny = 0, nz = 0;
  float threshold = 0;
};

struct RenderState {
  // capability flags, 0 off / 1 on
  int capTexture = 0;
  int capReserved = 0;
  int capEnvMap = 0;
  int capEnvMapLightmap = 0;
  int capWireframe = 0;

  int lightmapBlend = 0;  // PARAM_LIGHTMAP_BLEND: combiner mode texel x lumel
  int blendMode = 4;      // PARAM_BLEND_MODE: combiner mode texel onto frame pixel; 4 = store

  int currentTexture = -1;
  int currentLightmap = -1;

  TextureRegistry textures;
  Image renderTarget;  // copy of the FrameBuffer record taken by RendererInit

  // projection constants
  float focalLength = 256.0f;
  int centerX = 256;
  int centerY = 128;
  float scaleX = 1.0f;
  float scaleY = 1.0f;

  ClipPlane clipPlanes[5];  // 0 left, 1 right, 2 top, 3 bottom, 4 near
};

extern RenderState render;

void RendererInit();
void RendererShutdown();  // also the module reset: render state back to its initial value
void EnableCap(int code);
void DisableCap(int code);
void SetRenderParam(int code, int value);
void BindTexture(int id);
void BindLightmap(int id);
int CreateTexture(unsigned width, unsigned height, int bytesPerPixel, const uint32_t* pixels);
void BeginFrame();
