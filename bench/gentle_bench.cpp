// Gentle mode's cost per frame, as a ratio to memcpy of the frame: counting the channels, and the
// whole filter on a steady picture (passed through), on a flashing one (faded every frame) and on
// one that flashes in one window only (mixed with the frame before every frame).
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "app/gentle.h"
#include "image/image.h"
#include "image/luminance.h"

namespace {

constexpr size_t kPixels = size_t(WIDTH) * HEIGHT;
constexpr size_t kScreenPixels = size_t(WIDTH) * SCREEN_HEIGHT;
constexpr size_t kFrameOffset = size_t(WIDTH) * (SCREEN_HEIGHT - HEIGHT) / 2;

double ThreadNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Runs op and adds the counter x_memcpy: its processor time over that of a memcpy of one frame
// (512 x 256 pixels), both timed in the same run.
template <typename Op>
void RunAgainstMemcpy(benchmark::State& state, Op op) {
  std::vector<uint32_t> from(kPixels, 0x12345678u), to(kPixels);
  const double start = ThreadNanoseconds();
  for (auto _ : state) {
    op();
    benchmark::ClobberMemory();
  }
  const double ns = (ThreadNanoseconds() - start) / double(state.iterations());
  const double copyStart = ThreadNanoseconds();
  for (int64_t i = 0; i < int64_t(state.iterations()); ++i) {
    std::memcpy(to.data(), from.data(), kPixels * sizeof(uint32_t));
    benchmark::ClobberMemory();
  }
  state.counters["x_memcpy"] = ns / ((ThreadNanoseconds() - copyStart) / double(state.iterations()));
}

// Two screens with a picture of random pixels: as it is, and in a white flash.
std::vector<uint32_t> Screen(bool flash) {
  std::mt19937 rng(3);
  std::vector<uint32_t> screen(kScreenPixels, 0u);
  for (size_t i = 0; i < kPixels; ++i) screen[kFrameOffset + i] = (rng() & 0x3F3F3Fu) | 0xFF000000u;
  if (flash) std::fill(screen.begin() + long(kFrameOffset), screen.begin() + long(kFrameOffset + kPixels), 0xFFFFFFFFu);
  return screen;
}

void BM_CountChannels(benchmark::State& state) {
  const std::vector<uint32_t> screen = Screen(false);
  ChannelCounts counts;
  RunAgainstMemcpy(state, [&] { benchmark::DoNotOptimize(CountChannels(screen.data() + kFrameOffset, kPixels, counts)); });
}

// Every frame passes: the picture does not swing.
void BM_GentleSteady(benchmark::State& state) {
  const std::vector<uint32_t> screen = Screen(false);
  GentleReset();
  GentleSetOn(true);
  RunAgainstMemcpy(state, [&] { benchmark::DoNotOptimize(GentleFrame(screen.data(), 1.0 / 60)); });
  GentleReset();
}

// The picture and its white flash by turns: every other frame is tinted or faded.
void BM_GentleFlashing(benchmark::State& state) {
  const std::vector<uint32_t> picture = Screen(false), white = Screen(true);
  GentleReset();
  GentleSetOn(true);
  int frame = 0;
  RunAgainstMemcpy(state, [&] {
    benchmark::DoNotOptimize(GentleFrame((++frame & 1) != 0 ? white.data() : picture.data(), 1.0 / 60));
  });
  GentleReset();
}

// A window-sized white patch on and off by turns: the frame's mean barely moves, the window's does.
void BM_GentleWindowFlashing(benchmark::State& state) {
  const std::vector<uint32_t> picture = Screen(false);
  std::vector<uint32_t> patched = picture;
  for (size_t y = 0; y < 128; ++y) {
    std::fill_n(patched.begin() + long(kFrameOffset + (y + 60) * WIDTH + 200), 170, 0xFFFFFFFFu);
  }
  GentleReset();
  GentleSetOn(true);
  int frame = 0;
  RunAgainstMemcpy(state, [&] {
    benchmark::DoNotOptimize(GentleFrame((++frame & 1) != 0 ? patched.data() : picture.data(), 1.0 / 60));
  });
  GentleReset();
}

BENCHMARK(BM_CountChannels);
BENCHMARK(BM_GentleSteady);
BENCHMARK(BM_GentleFlashing);
BENCHMARK(BM_GentleWindowFlashing);

}  // namespace
