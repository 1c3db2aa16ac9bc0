// The random generator, timer arithmetic and file loading shared by the seven parts.
#include "parts/part_common.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "render/combine.h"
#include "render/render_state.h"
#include "render/triangle_fill.h"
#include "image/png_decode.h"
#include "scene/xml_scene.h"
#include "base/data_archive.h"
#include "base/fatal.h"
#include "base/frame_timer.h"

PartRandomState partRandom;

int PartRandom() {
  // The state is a linear congruential step; uint32_t wraparound gives modulo 2^32. After a reset,
  // 1 * 214013 + 2531011 = 2745024.
  partRandom.state = partRandom.state * 214013u + 2531011u;
  // Bits 16 to 30 are returned, so the range is 0..32767. From 2745024 this gives 2745024 >> 16 =
  // 41, the first value after a reset.
  return int((partRandom.state >> 16) & 0x7FFF);
}

void PartRandomReset() { partRandom = PartRandomState{}; }

float FrameStep() { return frameTimer.timeStep; }

namespace {

// It shows the message and ends the program. Being noreturn, callers need no path after it.
[[noreturn]] void FatalFile(const char* name, const char* what) {
  std::string text = std::string(name) + ": " + what;
  ShowMessageBox(text.c_str(), "qvdemo");
  ExitProgram(EXIT_FATAL_DATA);
}

MemChunk ReadShowFile(const char* name) {
  MemChunk chunk = dataArchive.Read(name);
  // A size of 0 stands for both a missing and an empty file, so the message names both cases.
  if (chunk.size == 0) FatalFile(name, "the file of the show is missing or empty");
  return chunk;
}

}  // namespace

Image LoadShowImage(const char* name) {
  Image image = DecodePng(ReadShowFile(name));
  if (image.pixels == nullptr || image.width <= 0 || image.height <= 0) {
    FatalFile(name, "the picture could not be decoded");
  }
  return image;
}

void LoadShowTexture(SceneTexture& texture, const char* name) {
  texture.LoadPngTexture(ReadShowFile(name));
  // The id is range-checked before it indexes render.textures.slots.
  if (texture.id < 0 || texture.id >= render.textures.count ||
      render.textures.slots[texture.id].image.pixels == nullptr) {
    FatalFile(name, "the texture could not be decoded or registered");
  }
  // The rasterizers draw only from TEXTURE_SIDE x TEXTURE_SIDE texels: any other size is never
  // drawn, which is said here, once, rather than left to be noticed on the screen.
  const Image& image = render.textures.slots[texture.id].image;
  // A texture of the wrong size is only reported and counted, not fatal: the show still runs
  // without it.
  if (!IsDrawableTexture(image)) {
    std::printf("%s: %dx%d, a texture must be %dx%d: it is not drawn\n", name, image.width, image.height,
                TEXTURE_SIDE, TEXTURE_SIDE);
    std::fflush(stdout);
    CountDataProblem();
  }
}

SceneTexture& AppendShowTexture(Scene& scene, const char* name) {
  // The bound is checked before the increment, so textureCount never passes MAX_SCENE_TEXTURES.
  if (scene.textureCount >= MAX_SCENE_TEXTURES) FatalFile(name, "too many textures in one scene");
  SceneTexture& texture = scene.textures[scene.textureCount++];
  LoadShowTexture(texture, name);
  return texture;
}

void LoadShowScene(Scene& scene, const char* name, int minMeshes) {
  LoadScene(scene, ReadShowFile(name), 0.0f);
  // Callers dereference scene.objects and scene.meshes without checks, so both are required here.
  if (scene.meshCount < minMeshes || scene.objects == nullptr) {
    char text[96];
    std::snprintf(text, sizeof text, "the scene needs at least %d mesh%s and one object", minMeshes,
                  minMeshes == 1 ? "" : "es");
    FatalFile(name, text);
  }
}

void FinishSceneRecipe(Scene& scene) {
  // This stores the address of entry 0's id, so AppendShowTexture must have run first, and the
  // texture table must not move afterwards.
  scene.meshes->surfaceTexture[0] = &scene.textures[0].id;
  SetRenderParam(PARAM_BLEND_MODE, COMBINE_COPY);
  scene.time = 0;
  scene.objects->localTime = 0;
  scene.meshes->envMap = 1;
}

// The factor runs from 0.5 to 1.5. At clock 0 it is 1.0, the full target. At 3π/2 ≈ 4.71 s it is
// 0.5, halfway. Above 1 the blend clamps to the target.
float MorphFactor(float clock) { return float(std::sin(double(clock)) * 0.5 + 1.0); }
