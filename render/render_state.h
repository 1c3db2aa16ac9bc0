// The renderer's global state: capabilities, parameters, bindings, texture registry, render target.
#pragma once

#include <cstdint>

#include "image/image.h"
#include "render/clip.h"
#include "render/combine.h"

constexpr int CAP_TEXTURE = 0x1001;
constexpr int CAP_RESERVED = 0x1002;
constexpr int CAP_ENV_MAP = 0x1003;
constexpr int CAP_ENV_MAP_LIGHTMAP = 0x1004;
constexpr int CAP_WIREFRAME = 0x1005;

constexpr int PARAM_LIGHTMAP_BLEND = 0x1001;
constexpr int PARAM_BLEND_MODE = 0x2002;  // any code but 0x1001 reaches the blend mode

constexpr int MAX_TEXTURES = 255;
constexpr int MAX_TRIANGLES = 32000;

// The projection constants that RendererInit sets, fitted to the WIDTH x HEIGHT frame, and the
// view the clip planes are built for (BuildClipPlanes: 511 x 255, near threshold -10).
constexpr float FOCAL_LENGTH = 256.0f;
constexpr int CENTER_X = WIDTH / 2;
constexpr int CENTER_Y = HEIGHT / 2;
constexpr float SCALE_X = 1.0f;
constexpr float SCALE_Y = 1.0f;
constexpr int CLIP_VIEW_WIDTH = WIDTH - 1;
constexpr int CLIP_VIEW_HEIGHT = HEIGHT - 1;
constexpr float NEAR_THRESHOLD = -10.0f;

// One registered texture or lightmap; the slot owns its pixel array.
struct TextureSlot {
  Image image;
};

struct TextureRegistry {
  TextureSlot slots[MAX_TEXTURES];
  int count = 0;
};

struct RenderState {
  // capability flags, 0 off / 1 on
  int capTexture = 0;
  int capReserved = 0;
  int capEnvMap = 0;
  int capEnvMapLightmap = 0;
  int capWireframe = 0;

  int lightmapBlend = COMBINE_MODULATE;  // PARAM_LIGHTMAP_BLEND: combiner mode texel x lumel
  int blendMode = COMBINE_COPY;          // PARAM_BLEND_MODE: combiner mode texel onto frame pixel; 4 = store

  int currentTexture = -1;
  int currentLightmap = -1;

  TextureRegistry textures;
  Image renderTarget;  // copy of the FrameBuffer record taken by RendererInit

  // the projection constants
  float focalLength = FOCAL_LENGTH;
  int centerX = CENTER_X;
  int centerY = CENTER_Y;
  float scaleX = SCALE_X;
  float scaleY = SCALE_Y;

  ClipPlane clipPlanes[5];  // 0 left, 1 right, 2 top, 3 bottom, 4 near
};

extern RenderState render;

void EnableCap(int code);
void DisableCap(int code);
void SetRenderParam(int code, int value);
void BindTexture(int id);
void BindLightmap(int id);
int CreateTexture(unsigned width, unsigned height, int bytesPerPixel, const uint32_t* pixels);
// The registry takes the image's pixels themselves instead of a copy: the same texture as
// CreateTexture of its sides and pixels followed by ImageFree(image). The image is the registry's
// (or freed when refused) afterwards.
int AdoptTexture(Image image);
