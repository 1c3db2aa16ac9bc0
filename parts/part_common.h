// What the seven parts share: the random generator, timer arithmetic, and loading their files.
#pragma once

#include <cstdint>
#include <memory>

#include "base/truncate.h"
#include "image/image.h"
#include "scene/scene.h"

constexpr uint32_t WHITE = PackColour(255, 255, 255, 255);

// The show's pseudo-random generator, one state shared by every caller in call order.
struct PartRandomState {
  uint32_t state = 1;
};
extern PartRandomState partRandom;
int PartRandom();  // 0..32767; the first value after a reset is 41
void PartRandomReset();

// Puts a part's state record back to its initial value: images freed, scene rebuilt empty.
template <typename State>
void ResetState(State& state) {
  std::destroy_at(&state);
  std::construct_at(&state);
}

// The length of the current frame in seconds, as the main loop measured it.
float FrameStep();

// Reads and decodes one picture of the show. A missing or undecodable file is a fatal data error:
// the message names the file and the program ends before the show starts.
Image LoadShowImage(const char* name);

// Appends a texture from a PNG of the show to the scene's texture table; fatal when missing.
SceneTexture& AppendShowTexture(Scene& scene, const char* name);
void LoadShowTexture(SceneTexture& texture, const char* name);

// Loads a scene file of the show into the scene; fatal unless it gives at least minMeshes meshes
// and one object.
void LoadShowScene(Scene& scene, const char* name, int minMeshes);

// The rest of the common scene recipe after the scene and its texture are in: the first mesh's
// first surface drawn with texture entry 0, blend mode 4, clocks at 0, first mesh env-mapped.
void FinishSceneRecipe(Scene& scene);

// The morph factor all morphing parts use: sin(clock) * 0.5 + 1.0, clamped by the blend at 1.
float MorphFactor(float clock);
