// PNG textures: a scene's texture entry decoded from a PNG file and registered with the renderer.
#include <algorithm>
#include <cstring>
#include <utility>

#include "image/png_decode.h"
#include "render/render_state.h"
#include "scene/scene.h"

int SceneTexture::LoadPngTexture(MemChunk chunk) {
  // The entry keeps at most 19 characters of the name.
  const size_t length = std::min(chunk.name.size(), sizeof name - 1);
  std::memcpy(name, chunk.name.data(), length);
  name[length] = '\0';
  id = AdoptTexture(DecodePng(std::move(chunk)));
  return 1;
}
