// Fuzz target: SceneObject::LoadMotion on the input, then the object animated over the keys.
#include "fuzz/fuzz_support.h"
#include "scene/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunGuarded([&] {
    SceneObject object;
    if (object.LoadMotion(fuzz::ChunkOf(data, size, "fuzz.mot")) == 0) return;
    if (object.motion == nullptr) __builtin_trap();
    // Key times are whatever the file says: steps of a frame, then large jumps.
    for (float step : {0.0f, 1.0f, 1.0f, 7.5f, 1000.0f, 1.0e6f}) object.Animate(step);
  });
  return 0;
}
