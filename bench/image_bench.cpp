// Benchmarks of the blits, blends and frame effects on a full frame, each as a ratio to memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "image/blit.h"
#include "image/frame_effects.h"

namespace {

constexpr size_t kPixels = size_t(WIDTH) * HEIGHT;

struct BenchImages {
  std::vector<uint32_t> opaque, translucent, copyFrom, copyTo;
  Image opaqueImage, translucentImage;
};

BenchImages& Images() {
  static BenchImages images = [] {
    BenchImages b;
    std::mt19937 rng(1);
    for (std::vector<uint32_t>* v : {&b.opaque, &b.translucent, &b.copyFrom, &b.copyTo}) {
      v->resize(kPixels);
      for (uint32_t& p : *v) p = rng();
    }
    b.opaqueImage = Image{WIDTH, HEIGHT, b.opaque.data(), 0};
    b.translucentImage = Image{WIDTH, HEIGHT, b.translucent.data(), 1};
    FrameBufferInit();
    for (size_t i = 0; i < kPixels; ++i) FrameBuffer.pixels[i] = rng();
    return b;
  }();
  return images;
}

// This thread's processor time in nanoseconds: the machine is shared, so wall time would count
// other processes' turns.
double ThreadNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Nanoseconds per memcpy of one frame, timed over the same number of runs as the operation.
double MemcpyNanoseconds(int64_t runs) {
  BenchImages& b = Images();
  const double start = ThreadNanoseconds();
  for (int64_t i = 0; i < runs; ++i) {
    std::memcpy(b.copyTo.data(), b.copyFrom.data(), kPixels * sizeof(uint32_t));
    benchmark::ClobberMemory();
  }
  return (ThreadNanoseconds() - start) / double(runs);
}

const char* LevelName(int level) {
  return level == BLEND_KERNELS_SCALAR ? "scalar" : level == BLEND_KERNELS_SSE2 ? "sse2" : "avx2";
}

// Runs op with the kernel form of range(0) and adds the counter x_memcpy: its processor time over
// memcpy's, both timed in the same run.
template <typename Op>
void RunFrameOperation(benchmark::State& state, Op op) {
  const int level = int(state.range(0));
  Images();
  if (SelectBlendKernels(level) != level) {
    state.SkipWithError("kernel form not available on this processor");
    return;
  }
  state.SetLabel(LevelName(level));
  const double start = ThreadNanoseconds();
  for (auto _ : state) {
    op();
    benchmark::ClobberMemory();
  }
  const double ns = (ThreadNanoseconds() - start) / double(state.iterations());
  state.counters["x_memcpy"] = ns / MemcpyNanoseconds(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t(kPixels * sizeof(uint32_t)));
  ResetBlendKernels();
}

void BM_Memcpy(benchmark::State& state) {
  BenchImages& b = Images();
  for (auto _ : state) {
    std::memcpy(b.copyTo.data(), b.copyFrom.data(), kPixels * sizeof(uint32_t));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kPixels * sizeof(uint32_t)));
}

void BM_BlitOpaque(benchmark::State& state) {
  RunFrameOperation(state, [] { Blit(FrameBuffer, Images().opaqueImage, 0, 0); });
}
void BM_AlphaBlit(benchmark::State& state) {
  RunFrameOperation(state, [] { Blit(FrameBuffer, Images().translucentImage, 0, 0); });
}
void BM_CrossFade(benchmark::State& state) {
  RunFrameOperation(state, [] { CrossFade(FrameBuffer, Images().opaqueImage, 128); });
}
void BM_FadeToColour(benchmark::State& state) {
  RunFrameOperation(state, [] { FadeToColour(FrameBuffer, 100, PackColour(255, 255, 255, 255)); });
}
void BM_InvertFade(benchmark::State& state) {
  RunFrameOperation(state, [] { InvertFade(FrameBuffer, 100); });
}
void BM_RadialSmear(benchmark::State& state) {
  RunFrameOperation(state, [] { RadialSmear(FrameBuffer, WIDTH / 2, HEIGHT / 2, 6000, 128); });
}

void AllForms(benchmark::internal::Benchmark* b) {
  b->Arg(BLEND_KERNELS_SCALAR)->Arg(BLEND_KERNELS_SSE2)->Arg(BLEND_KERNELS_AVX2);
}

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_BlitOpaque)->Arg(BLEND_KERNELS_SCALAR);  // a row copy whatever the form
BENCHMARK(BM_AlphaBlit)->Apply(AllForms);
BENCHMARK(BM_CrossFade)->Apply(AllForms);
BENCHMARK(BM_FadeToColour)->Apply(AllForms);
BENCHMARK(BM_InvertFade)->Apply(AllForms);
BENCHMARK(BM_RadialSmear)->Apply(AllForms);

}  // namespace
