// The renderer's global state: capabilities, parameters, bindings and the texture registry.
#include "render/render_state.h"

#include <cstdio>
#include <cstring>


RenderState render;
static int* CapFlag(int code) {
  switch (code) {
    case CAP_TEXTURE: return &render.capTexture;
    case CAP_RESERVED: return &render.capReserved;
    case CAP_ENV_MAP: return &render.capEnvMap;
    case CAP_ENV_MAP_LIGHTMAP: return &render.capEnvMapLightmap;
    case CAP_WIREFRAME: return &render.capWireframe;
    default: return nullptr;
  }
}

void EnableCap(int code) {
  if (int* flag = CapFlag(code)) *flag = 1;
}

void DisableCap(int code) {
  if (int* flag = CapFlag(code)) *flag = 0;
}

void SetRenderParam(int code, int value) {
  if (code == PARAM_LIGHTMAP_BLEND) {
    render.lightmapBlend = value;
  } else {
    render.blendMode = value;
  }
}

// Ids are stored unchecked; submission and dispatch treat ids the registry never handed out as
// "no texture".
void BindTexture(int id) { render.currentTexture = id; }
void BindLightmap(int id) { render.currentLightmap = id; }

// The registry copies the pixels. A 256th texture is refused with id -1 (drawn as no texture).
int CreateTexture(unsigned width, unsigned height, int /*bytesPerPixel*/, const uint32_t* pixels) {
  TextureRegistry& registry = render.textures;
  if (registry.count >= MAX_TEXTURES) {
    std::fprintf(stderr, "CreateTexture: the texture registry is full (%d textures), refused\n",
                 MAX_TEXTURES);
    return -1;
  }
  // A slot keeps the size it was given, a zero side included (then without pixels); sizes
  // beyond int are no image at all.
  Image image;
  if (width <= 0x7FFFFFFFu && height <= 0x7FFFFFFFu) image = ImageCreate(int(width), int(height));
  if (image.pixels != nullptr && pixels != nullptr) {
    std::memcpy(image.pixels, pixels, sizeof(uint32_t) * size_t(width) * size_t(height));
  }
  registry.slots[registry.count].image = image;
  return registry.count++;
}

int AdoptTexture(Image image) {
  TextureRegistry& registry = render.textures;
  if (registry.count >= MAX_TEXTURES) {
    ImageFree(image);
    return CreateTexture(0, 0, 4, nullptr);  // refused with the registry's own message
  }
  image.hasAlpha = 0;  // as ImageCreate leaves a copy
  registry.slots[registry.count].image = image;
  return registry.count++;
}
