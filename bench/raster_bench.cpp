// Speed of the triangle fills: set-up plus fill of small, medium and large triangles, and the span
// cost per pixel against a plain copy of the same pixels.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "render/triangle_fill.h"

namespace {

struct BenchData {
  std::vector<uint32_t> texels, lumels, frame;
  Image texture, lightmap, target;
  BenchData() : texels(65536), lumels(65536), frame(size_t(WIDTH) * HEIGHT) {
    std::mt19937 rng(5);
    for (uint32_t& t : texels) t = rng();
    for (uint32_t& l : lumels) l = rng() | 0x80808080u;
    for (uint32_t& f : frame) f = rng();
    texture = Image{256, 256, texels.data(), 0};
    lightmap = Image{256, 256, lumels.data(), 0};
    target = Image{WIDTH, HEIGHT, frame.data(), 0};
  }
};

BenchData& Data() {
  static BenchData data;
  return data;
}

// Triangles of about 50, 500 and 20,000 pixels, rotated texture mapping so every texel row is used.
RenderTriangle SizedTriangle(int sizeIndex) {
  static const float scale[3] = {10.0f, 32.0f, 200.0f};
  const float s = scale[sizeIndex];
  const float corners[3][2] = {{0.0f, 0.0f}, {1.0f, 0.3f}, {0.25f, 1.0f}};
  RenderTriangle t;
  for (int i = 0; i < 3; ++i) {
    RenderVertex& c = t.v[i];
    c.sx = 100.3f + corners[i][0] * s;
    c.sy = 20.6f + corners[i][1] * s * 1.1f;
    c.u = 17.0f + corners[i][0] * 180.0f + corners[i][1] * 40.0f;
    c.v = 9.0f + corners[i][1] * 200.0f - corners[i][0] * 30.0f;
    c.lu = 3.0f + corners[i][0] * 120.0f;
    c.lv = 5.0f + corners[i][1] * 120.0f;
  }
  return t;
}

// Row spans of a triangle as the fill covers them (mode 4 into a marked frame).
struct Span {
  int offset, count;
};
std::vector<Span> CoveredSpans(const RenderTriangle& t) {
  std::vector<uint32_t> frame(size_t(WIDTH) * HEIGHT, 1);
  std::vector<uint32_t> zero(65536, 0);
  FillMode mode;
  mode.target = Image{WIDTH, HEIGHT, frame.data(), 0};
  FillTexturedTriangle(mode, Image{256, 256, zero.data(), 0}, t);
  std::vector<Span> spans;
  for (int y = 0; y < HEIGHT; ++y) {
    int x = 0;
    while (x < WIDTH && frame[y * WIDTH + x] != 0) ++x;
    int end = x;
    while (end < WIDTH && frame[y * WIDTH + end] == 0) ++end;
    if (end > x) spans.push_back({y * WIDTH + x, end - x});
  }
  return spans;
}

int64_t PixelCount(const std::vector<Span>& spans) {
  int64_t n = 0;
  for (const Span& s : spans) n += s.count;
  return n;
}

// args: size index (0..2), blend mode, lightmapped
void BM_TriangleFill(benchmark::State& state) {
  BenchData& d = Data();
  const RenderTriangle t = SizedTriangle(int(state.range(0)));
  FillMode mode;
  mode.target = d.target;
  mode.blendMode = int(state.range(1));
  const bool lightmapped = state.range(2) != 0;
  const int64_t pixels = PixelCount(CoveredSpans(t));
  for (auto _ : state) {
    if (lightmapped) {
      FillLightmappedTriangle(mode, d.texture, d.lightmap, t);
    } else {
      FillTexturedTriangle(mode, d.texture, t);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * pixels);
  state.counters["pixels"] = double(pixels);
  state.counters["triangles/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TriangleFill)
    ->ArgNames({"size", "blend", "lightmap"})
    ->ArgsProduct({{0, 1, 2}, {4, 1, 7}, {0, 1}});

// Set-up cost as the show meets it: a stream of 4096 small triangles (sides of 2 to 12 pixels, so
// rows of a few pixels) in every orientation and corner order, so the set-up's branches see data,
// not one triangle repeated. args: blend mode, lightmapped, span form (1 SSE2, 2 the fastest).
void BM_SmallTriangles(benchmark::State& state) {
  BenchData& d = Data();
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> at(20.0f, 480.0f), rowAt(10.0f, 230.0f), side(-6.0f, 6.0f),
      uv(0.0f, 255.0f);
  std::vector<RenderTriangle> triangles(4096);
  for (RenderTriangle& t : triangles) {
    const float x = at(rng), y = rowAt(rng);
    for (RenderVertex& c : t.v) {
      c.sx = x + side(rng);
      c.sy = y + side(rng);
      c.u = uv(rng);
      c.v = uv(rng);
      c.lu = uv(rng);
      c.lv = uv(rng);
    }
  }
  FillMode mode;
  mode.target = d.target;
  mode.blendMode = int(state.range(0));
  const bool lightmapped = state.range(1) != 0;
  mode.form = static_cast<SpanForm>(state.range(2));
  for (auto _ : state) {
    for (const RenderTriangle& t : triangles) {
      if (lightmapped) {
        FillLightmappedTriangle(mode, d.texture, d.lightmap, t);
      } else {
        FillTexturedTriangle(mode, d.texture, t);
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(triangles.size()));
}
BENCHMARK(BM_SmallTriangles)
    ->ArgNames({"blend", "lightmap", "form"})
    ->ArgsProduct({{4, 7}, {0, 1}, {int(SpanForm::Sse2), int(SpanForm::Fastest)}});

// This thread's processor time in seconds: the machine may be shared, wall time would count others.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The large triangle's fill time per pixel divided by the time of copying the same pixels row by
// row from a texture (memcpy), both measured in the same run. args: blend mode, lightmapped, span
// form (1 SSE2, 2 the fastest this processor runs), so one run compares the forms.
void BM_FillToCopyRatio(benchmark::State& state) {
  BenchData& d = Data();
  const RenderTriangle t = SizedTriangle(2);
  const std::vector<Span> spans = CoveredSpans(t);
  FillMode mode;
  mode.target = d.target;
  mode.blendMode = int(state.range(0));
  const bool lightmapped = state.range(1) != 0;
  mode.form = static_cast<SpanForm>(state.range(2));
  constexpr int REPEAT = 20;
  double fillSeconds = 0, copySeconds = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    for (int i = 0; i < REPEAT; ++i) {
      if (lightmapped) {
        FillLightmappedTriangle(mode, d.texture, d.lightmap, t);
      } else {
        FillTexturedTriangle(mode, d.texture, t);
      }
      benchmark::ClobberMemory();
    }
    const double t1 = ThreadSeconds();
    for (int i = 0; i < REPEAT; ++i) {
      int row = 0;
      for (const Span& s : spans) {
        std::memcpy(d.frame.data() + s.offset, d.texels.data() + (row++ & 255) * 256, size_t(s.count) * 4);
      }
      benchmark::ClobberMemory();
    }
    const double t2 = ThreadSeconds();
    fillSeconds += t1 - t0;
    copySeconds += t2 - t1;
  }
  const double pixels = double(PixelCount(spans)) * REPEAT * double(state.iterations());
  state.counters["fill_ns_per_pixel"] = fillSeconds * 1e9 / pixels;
  state.counters["copy_ns_per_pixel"] = copySeconds * 1e9 / pixels;
  state.counters["ratio"] = fillSeconds / copySeconds;
}
BENCHMARK(BM_FillToCopyRatio)
    ->ArgNames({"blend", "lightmap", "form"})
    ->ArgsProduct({{4, 1, 7}, {0, 1}, {int(SpanForm::Sse2), int(SpanForm::Fastest)}});

}  // namespace
