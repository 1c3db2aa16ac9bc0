// Morph targets: a second LWO2 file with the mesh's points moved, and the blend toward it.
#include "mesh/morph.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "mesh/lwo2_loader.h"
#include "base/fatal.h"

// The mesh must already be loaded. Base and target are reset to the current vertices first, so
// after any later 0 return the target equals the base.
int LoadMorphTarget(Mesh& mesh, MemChunk chunk) {
  if (mesh.vertexCount + mesh.polygonCount == 0 || mesh.morphStage == 0) {
    std::fputs("No object preloaded in Morph", stdout);
    std::fflush(stdout);
    return 0;
  }
  if (mesh.morph == nullptr) mesh.morph = std::make_unique<MorphData>();
  MorphData& morph = *mesh.morph;
  // The base holds whole vertices, but MorphBlend reads and writes only x, y and z.
  morph.base = mesh.vertices;
  // Vertices past the target file's first layer keep their place.
  morph.target = mesh.vertices;
  if (chunk.size <= 0 || chunk.data == nullptr) return 0;

  LwoParse parse;
  const bool sound = WalkLwoFile(chunk.data.get(), size_t(chunk.size), parse);
  chunk.data.reset();
  if (!sound) {
    std::fprintf(stderr, "%s: %s\n", chunk.name.c_str(), parse.error.c_str());
    return 0;
  }
  // Different counts go to ExitProgram with EXIT_FATAL_DATA rather than to a 0 return.
  if (parse.totalPoints != mesh.vertexCount || parse.totalPolygons != mesh.polygonCount) {
    std::fputs("MORPH: numvert/polys doesn't match!\n", stdout);
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %d points and %d triangles where the mesh has %d and %d\n",
                 chunk.name.c_str(), parse.totalPoints, parse.totalPolygons, mesh.vertexCount,
                 mesh.polygonCount);
    ExitProgram(EXIT_FATAL_DATA);
  }
  // Points are matched by index alone.
  if (!parse.layers.empty()) {
    const LwoLayer& layer = parse.layers[0];
    // The totals match, so the first layer has no more points than the mesh. The min still bounds
    // the copy.
    const size_t count = std::min(layer.points.size(), morph.target.size());
    for (size_t i = 0; i < count; ++i) {
      morph.target[i].x = layer.points[i].x;
      morph.target[i].y = layer.points[i].y;
      morph.target[i].z = layer.points[i].z;
    }
  }
  // Stage 2 is what MorphBlend requires.
  ++mesh.morphStage;
  return 1;
}

// This writes blended positions into the mesh vertices and returns the vertex count, or 0 when no
// target is loaded or a buffer is short. Normals are left as they are.
int MorphBlend(Mesh& mesh, float t, float /*unused*/) {
  if (mesh.morphStage != 2 || mesh.morph == nullptr) return 0;
  const MeshVertex* base = mesh.morph->base.data();
  const MeshVertex* target = mesh.morph->target.data();
  MeshVertex* vertices = mesh.vertices.data();
  const size_t count = size_t(mesh.vertexCount);
  if (mesh.morph->base.size() < count || mesh.morph->target.size() < count ||
      mesh.vertices.size() < count) {
    return 0;
  }
  // The clamps are decided once; NaN fails t > 0 and takes the base.
  const MeshVertex* from = !(t > 0.0f) ? base : (t >= 1.0f ? target : nullptr);
  if (from != nullptr) {
    for (size_t i = 0; i < count; ++i) {
      vertices[i].x = from[i].x;
      vertices[i].y = from[i].y;
      vertices[i].z = from[i].z;
    }
  } else {
    // With t = 0.25, base x 2 and target x 6, x becomes 2 + 0.25 x 4 = 3.
    for (size_t i = 0; i < count; ++i) {
      vertices[i].x = base[i].x + t * (target[i].x - base[i].x);
      vertices[i].y = base[i].y + t * (target[i].y - base[i].y);
      vertices[i].z = base[i].z + t * (target[i].z - base[i].z);
    }
  }
  return mesh.vertexCount;
}
