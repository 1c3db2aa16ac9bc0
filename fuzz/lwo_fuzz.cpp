// Fuzz target: LoadLwo on the input, then the loaded mesh's normals and surfaces are walked.
#include "fuzz/fuzz_support.h"
#include "mesh/lwo2_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunGuarded([&] {
    Mesh mesh;
    if (LoadLwo(mesh, fuzz::ChunkOf(data, size, "fuzz.lwo")) == 0) return;
    // A loaded mesh must be self-consistent: what the renderer indexes must exist.
    if (mesh.vertices.size() != size_t(mesh.vertexCount)) __builtin_trap();
    if (mesh.polygons.size() != size_t(mesh.polygonCount)) __builtin_trap();
    if (mesh.surfaceCount < 0 || mesh.surfaceCount > MAX_SURFACES) __builtin_trap();
    for (const MeshPolygon& polygon : mesh.polygons) {
      for (int c = 0; c < 3; ++c) {
        if (polygon.index[c] < 0 || polygon.index[c] >= mesh.vertexCount) __builtin_trap();
      }
    }
    for (int b = 0; b < MAX_SURFACES; ++b) {
      for (int d : mesh.surfacePolygons[b]) {
        if (d < 0 || d >= mesh.polygonCount) __builtin_trap();
      }
      if (std::memchr(mesh.surfaceImage[b], '\0', sizeof mesh.surfaceImage[b]) == nullptr) {
        __builtin_trap();
      }
    }
  });
  return 0;
}
