// Fuzz target: LoadLwo on one part of the input, then LoadMorphTarget on the other and a blend.
#include "fuzz/fuzz_support.h"
#include "mesh/lwo2_loader.h"
#include "mesh/morph.h"

// Input layout: a 4-byte little-endian length n, n bytes of base object, the rest the target.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const size_t rest = size - 4;
  const size_t baseSize = std::min<size_t>(fuzz::Le32(data), rest);
  const uint8_t* base = data + 4;
  const uint8_t* target = base + baseSize;
  const size_t targetSize = rest - baseSize;
  fuzz::RunGuarded([&] {
    Mesh mesh;
    if (LoadLwo(mesh, fuzz::ChunkOf(base, baseSize, "base.lwo")) == 0) return;
    if (LoadMorphTarget(mesh, fuzz::ChunkOf(target, targetSize, "target.lwo")) == 0) return;
    for (float t : {-1.0f, 0.0f, 0.25f, 1.0f, 2.0f}) {
      if (MorphBlend(mesh, t, 0.0f) != mesh.vertexCount) __builtin_trap();
    }
  });
  return 0;
}
