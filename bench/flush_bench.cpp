// Frame flush throughput: a typical scene's triangles and a particle batch, projected, sorted,
// clipped and filled into the frame buffer.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "image/image.h"
#include "mesh/sphere.h"
#include "render/flush.h"
#include "render/matrix.h"
#include "render/render_state.h"
#include "scene/sprites.h"
#include "render/renderer.h"
#include "render/triangle_list.h"
#include "tests/support/submit_mesh_reference.h"

namespace {

struct RendererSession {
  RendererSession() {
    FrameBufferInit();
    RendererInit();
    EnableCap(CAP_TEXTURE);
    std::vector<uint32_t> pixels(256 * 256);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u);
    texture = CreateTexture(256, 256, 4, pixels.data());
    for (uint32_t& p : pixels) p = 0xFF808080u | (p & 0x3F3F3F);
    lightmap = CreateTexture(256, 256, 4, pixels.data());
  }
  ~RendererSession() {
    RendererShutdown();
    FrameBufferRelease();
  }
  int texture = -1;
  int lightmap = -1;
};

// Small triangles scattered through the view at depths 10 to 40, like the faces of the show's
// objects: a few pixels to a few hundred pixels each, half of them facing away.
void SubmitScene(int triangles, int texture, int lightmap, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  BeginFrame();
  LoadIdentity();
  BindTexture(texture);
  BindLightmap(lightmap);
  BeginTriangles();
  for (int i = 0; i < triangles; ++i) {
    const float z = 10.0f + 30.0f * unit(rng);
    const float cx = (unit(rng) * 2.0f - 1.0f) * z * 1.1f;
    const float cy = (unit(rng) * 2.0f - 1.0f) * z * 0.55f;
    const float size = 0.2f + 0.8f * unit(rng);
    for (int k = 0; k < 3; ++k) {
      SubmitTexCoord(unit(rng), unit(rng));
      SubmitTexCoord2(unit(rng), unit(rng));
      SubmitNormal(unit(rng) - 0.5f, unit(rng) - 0.5f, -1.0f);
      SubmitVertex(cx + size * (unit(rng) - 0.5f), cy + size * (unit(rng) - 0.5f),
                   z + size * (unit(rng) - 0.5f));
    }
  }
  EndTriangles();
}

void BM_FlushTypicalScene(benchmark::State& state, bool withLightmap) {
  RendererSession session;
  const int triangles = int(state.range(0));
  SubmitScene(triangles, session.texture, withLightmap ? session.lightmap : -1, 1);
  for (auto _ : state) {
    FlushFrame();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * triangles);
  state.counters["drawn"] = sortList.count;
}
BENCHMARK_CAPTURE(BM_FlushTypicalScene, textured, false)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FlushTypicalScene, lightmapped, true)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The particle part's batch: 250 sprites, blended in the additive-alpha mode.
void BM_SpriteBatch(benchmark::State& state) {
  RendererSession session;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<Sprite> sprites(size_t(state.range(0)));
  for (Sprite& s : sprites) {
    s.position[0] = (unit(rng) * 2.0f - 1.0f) * 12.0f;
    s.position[1] = (unit(rng) * 2.0f - 1.0f) * 6.0f;
    s.position[2] = (unit(rng) * 2.0f - 1.0f) * 10.0f;
    s.roll = unit(rng) * 360.0f;
    s.size = 0.3f + unit(rng) * 0.7f;
    s.texture = session.texture;
  }
  for (auto _ : state) {
    DrawSprites(sprites.data(), int(sprites.size()), nullptr, 20.0f);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(sprites.size()) * 2);
  state.counters["drawn"] = sortList.count;
}
BENCHMARK(BM_SpriteBatch)->Arg(250)->Unit(benchmark::kMicrosecond);

// One mesh of a few thousand triangles into the triangle list, lightmapped and environment-mapped
// like the show's objects: each vertex once (SubmitMesh, what DrawMesh uses) against the corner
// calls (SubmitMeshReference).
void BM_SubmitMesh(benchmark::State& state, bool byCorners) {
  RendererSession session;
  Mesh mesh;
  CreateSphere(mesh, 6.0, int(state.range(0)));
  for (MeshVertex& v : mesh.vertices) {
    v.lu = v.x * 0.05f + 0.5f;
    v.lv = v.y * 0.05f + 0.5f;
  }
  EnableCap(CAP_ENV_MAP);
  BindTexture(session.texture);
  BindLightmap(session.lightmap);
  LoadIdentity();
  Rotate(20, 30, 40);
  Translate(0, 0, -30);
  for (auto _ : state) {
    BeginFrame();
    if (byCorners) {
      testsupport::SubmitMeshReference(mesh.vertices, mesh.polygons);
    } else {
      SubmitMesh(mesh.vertices, mesh.polygons);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(mesh.polygons.size()));
  state.counters["triangles"] = double(mesh.polygons.size());
}
BENCHMARK_CAPTURE(BM_SubmitMesh, vertices, false)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SubmitMesh, corners, true)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
