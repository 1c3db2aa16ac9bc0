// The whole-show benchmark: every frame rendered headless at a fixed step as fast as possible.
#pragma once

#include <string>
#include <vector>

// Frame times of one stretch of frames, in milliseconds except fps.
struct FrameTimeSummary {
  int frames = 0;
  double fps = 0.0;     // frames / their summed time
  double median = 0.0;  // middle value; the mean of the two middle values for an even count
  double p99 = 0.0;     // nearest rank: the smallest time that at least 99% of the frames stay within
  double worst = 0.0;
};
FrameTimeSummary SummariseFrameTimes(std::vector<double> milliseconds);

struct BenchRequest {
  int fps = 60;       // the fixed step, as for recording: the frames are exactly the recorded ones
  int maxFrames = 0;  // 0: the whole show
  float startSeconds = 0.0f;  // frames before this moment are drawn as always but not timed
  bool gentle = false;        // time the frames with gentle mode's filter (--gentle)
};

// The name of the SIMD forms in use, for example "blends avx2, spans avx2, geometry sse2"; every
// form is "scalar" in a build without them.
std::string SimdPathName();

// Renders the show without presenting or encoding and prints frames per second and the median,
// 99th-percentile and worst frame times per part and in total, with the build type and SIMD path.
// Returns the program's exit code.
int RunBenchmark(const BenchRequest& request);

constexpr int SEEK_BENCH_SEEKS = 100;
constexpr unsigned SEEK_BENCH_SEED = 2024;

// Sets the show up headless, runs its fixed-step history at request.fps to the end, timed with and
// without pictures, then seeks to SEEK_BENCH_SEEKS moments drawn uniformly over the show from a
// fixed seed and prints the median and worst seek, each also in frames drawn with a picture, and
// the memory the snapshots take. Returns the program's exit code.
int RunSeekBenchmark(const BenchRequest& request);
