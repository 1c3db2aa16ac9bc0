// The whole-show benchmark: times every frame of the fixed-step run and reports them per part.
#include "app/benchmark.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>

#include "base/simd.h"
#include "image/blit.h"
#include "render/triangle_fill.h"
#include "base/fatal.h"
#include "app/part_dispatch.h"
#include "app/recorder.h"
#include "app/scrub.h"
#include "app/show.h"
#include "app/startup_timing.h"
#include "app/timeline.h"
#include "base/frame_timer.h"

// Takes the vector by value so the sort leaves the caller's samples in their order. An empty input
// returns the all-zero summary. For times {4, 1, 3, 2} the sorted list is {1, 2, 3, 4} and the
// total is 10, so fps is 4 * 1000 / 10 = 400, the median is (2 + 3) / 2 = 2.5, and p99 and worst
// are both 4.
FrameTimeSummary SummariseFrameTimes(std::vector<double> milliseconds) {
  FrameTimeSummary summary;
  size_t n = milliseconds.size();
  if (n == 0) return summary;
  std::sort(milliseconds.begin(), milliseconds.end());
  double total = std::accumulate(milliseconds.begin(), milliseconds.end(), 0.0);
  summary.frames = int(n);
  // A total of zero, with every frame measured at 0 ms, reports 0 fps instead of dividing by zero.
  summary.fps = total > 0.0 ? double(n) * 1000.0 / total : 0.0;
  summary.median = n % 2 == 1 ? milliseconds[n / 2] : (milliseconds[n / 2 - 1] + milliseconds[n / 2]) / 2.0;
  // Nearest rank: for 100 frames the rank is 99, so p99 is the 99th smallest time, at index 98.
  // For 1 frame the rank is ceil(0.99) = 1, which gives index 0.
  size_t rank = size_t(std::ceil(0.99 * double(n)));
  summary.p99 = milliseconds[std::max<size_t>(rank, 1) - 1];
  summary.worst = milliseconds.back();
  return summary;
}

// The blend level comes from the kernels chosen at run time, and any level other than AVX2 or SSE2
// is named scalar. The span name comes from SpanFormName, and the geometry name from the
// compile-time QV_SIMD_SSE2 switch.
std::string SimdPathName() {
  std::string blends;
  switch (ActiveBlendKernels().level) {
    case BLEND_KERNELS_AVX2: blends = "avx2"; break;
    case BLEND_KERNELS_SSE2: blends = "sse2"; break;
    default: blends = "scalar"; break;
  }
  const char* spans = SpanFormName(SpanForm::Fastest);
  const char* geometry = QV_SIMD_SSE2 ? "sse2" : "scalar";
  return "blends " + blends + ", spans " + spans + ", geometry " + geometry;
}

namespace {

void PrintRow(const char* label, const FrameTimeSummary& s) {
  // The column widths match the header printed in RunBenchmark, so the rows line up under it.
  std::printf("%-6s %7d %9.0f %9.3f %9.3f %9.3f\n", label, s.frames, s.fps, s.median, s.p99, s.worst);
}

}  // namespace

int RunBenchmark(const BenchRequest& request) {
  // There is one vector per part number from 0 to PART_COUNT. The clamp below files an
  // out-of-range part under 0 or PART_COUNT. Frames under part 0 are never printed as their own
  // row but still count in "all".
  std::vector<double> perPart[PART_COUNT + 1];
  std::vector<double> all;
  // Reserving the whole show's frame count keeps 'all' from reallocating while frames are being
  // recorded.
  all.reserve(size_t(ShowFrameCount(request.fps)));
  double frameStart = 0.0;
  int frames = 0;

  ShowConfig config = HeadlessShowConfig(request.fps);
  config.startSeconds = request.startSeconds;
  config.gentle = request.gentle;
  // A frame's time runs from the check before it (clock, cues, clear, the part's drawing) to the
  // moment it would be presented.
  config.stopRequested = [&] {
    // This check runs before each frame, so the time it stores is that frame's start. It always
    // returns false, so it never stops the run itself.
    frameStart = SteadySeconds();
    return false;
  };
  config.onFrame = [&](int, float, const uint32_t*) {
    double ms = (SteadySeconds() - frameStart) * 1000.0;
    perPart[std::clamp(timeline.currentPart, 0, PART_COUNT)].push_back(ms);
    all.push_back(ms);
    ++frames;
    // The return value stays true while no cap is set (maxFrames <= 0) or the count is below the
    // cap. With maxFrames 3 it returns true, true, then false on the third frame.
    return request.maxFrames <= 0 || frames < request.maxFrames;
  };
  int code = RunShow(config);
  // A run that ends abnormally passes its code on and prints no table.
  if (code != EXIT_NORMAL) return code;

  std::printf("qvdemo %s benchmark: %s build, %s, fixed step 1/%d s, %d frames%s\n", QV_VERSION, QV_BUILD_TYPE,
              SimdPathName().c_str(), request.fps, frames, request.gentle ? ", gentle mode" : "");
  std::printf("%-6s %7s %9s %9s %9s %9s\n", "part", "frames", "fps", "median", "p99", "worst");
  for (int part = 1; part <= PART_COUNT; ++part) {
    if (perPart[part].empty()) continue;
    char label[16];
    std::snprintf(label, sizeof label, "%d", part);
    PrintRow(label, SummariseFrameTimes(perPart[part]));
  }
  PrintRow("all", SummariseFrameTimes(all));
  std::printf("(frame times in milliseconds)\n");
  std::fputs(StartupReport().c_str(), stdout);
  return EXIT_NORMAL;
}

int RunSeekBenchmark(const BenchRequest& request) {
  const double fps = request.fps;
  SetUpShow();
  // The whole show with pictures, as a late start's catch-up runs it: the yardstick.
  const int lastFrame = ShowFrameCount(request.fps);
  double started = SteadySeconds();
  for (int frame = 1; frame <= lastFrame; ++frame) {
    frameTimer.TickFixed(fps);
    RunShowFrame();
  }
  const double drawnSeconds = SteadySeconds() - started;
  const double frameMs = drawnSeconds * 1000.0 / lastFrame;
  ShutDownShow();

  // A fresh set-up means the history run starts from the same state as the drawn run.
  SetUpShow();
  ScrubBegin(fps);
  started = SteadySeconds();
  ScrubAdvance(1e9);
  const double historySeconds = SteadySeconds() - started;

  // The fixed seed draws the same seek targets on every run, so results can be compared between
  // builds.
  std::mt19937 random(SEEK_BENCH_SEED);
  std::uniform_real_distribution<float> moment(0.0f, SHOW_LENGTH);
  std::vector<double> seeks;
  for (int i = 0; i < SEEK_BENCH_SEEKS; ++i) {
    const float target = moment(random);
    started = SteadySeconds();
    ScrubSeek(target);
    seeks.push_back((SteadySeconds() - started) * 1000.0);
  }
  const FrameTimeSummary summary = SummariseFrameTimes(seeks);
  // The memory size and the snapshot count are read before ScrubReset clears them.
  const size_t bytes = ScrubBytes();
  const int snapshots = int(scrub.snapshots.size());
  ScrubReset();
  ShutDownShow();

  std::printf("qvdemo %s seek benchmark: %s build, %s, fixed step 1/%d s, %d frames\n", QV_VERSION,
              QV_BUILD_TYPE, SimdPathName().c_str(), request.fps, lastFrame);
  std::printf("whole show with pictures:    %8.1f ms (%.3f ms a frame)\n", drawnSeconds * 1000.0, frameMs);
  std::printf("history without pictures:    %8.1f ms (%.3f ms a frame, %.1f times faster)\n",
              historySeconds * 1000.0, historySeconds * 1000.0 / lastFrame,
              historySeconds > 0.0 ? drawnSeconds / historySeconds : 0.0);
  std::printf("snapshots: %d, one every %.1f s, %.1f MiB in all\n", snapshots, double(SNAPSHOT_SECONDS),
              double(bytes) / (1024.0 * 1024.0));
  std::printf("%d seeks to random moments (seed %u): median %.2f ms (%.1f frames), worst %.2f ms (%.1f frames)\n",
              SEEK_BENCH_SEEKS, SEEK_BENCH_SEED, summary.median, summary.median / frameMs, summary.worst,
              summary.worst / frameMs);
  return EXIT_NORMAL;
}
