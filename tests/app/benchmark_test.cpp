// Frame-time statistics of the benchmark, and a short run of it from a chosen moment.
#include "app/benchmark.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <cctype>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "app/timeline.h"

TEST(Benchmark, SummaryOfHandMadeFrameTimes) {
  std::vector<double> oneToHundred;
  for (int i = 100; i >= 1; --i) oneToHundred.push_back(i);  // unsorted on purpose
  std::vector<double> twoHundred;
  for (int i = 1; i <= 200; ++i) twoHundred.push_back(i);
  std::vector<double> spike(1000, 1.0);
  spike[500] = 250.0;

  struct Case {
    std::vector<double> ms;
    int frames;
    double fps, median, p99, worst;
  } cases[] = {
      {{2.0}, 1, 500.0, 2.0, 2.0, 2.0},
      {{4.0, 1.0, 3.0}, 3, 375.0, 3.0, 4.0, 4.0},
      // An even count: the mean of the two middle values.
      {{1.0, 2.0, 3.0, 10.0}, 4, 250.0, 2.5, 10.0, 10.0},
      // Nearest rank: 99 of 100 frames take at most 99 ms.
      {oneToHundred, 100, 100 * 1000.0 / 5050.0, 50.5, 99.0, 100.0},
      {twoHundred, 200, 200 * 1000.0 / 20100.0, 100.5, 198.0, 200.0},
      // One slow frame in a thousand shows only in the worst time.
      {spike, 1000, 1000 * 1000.0 / 1249.0, 1.0, 1.0, 250.0},
  };
  for (const Case& c : cases) {
    FrameTimeSummary s = SummariseFrameTimes(c.ms);
    EXPECT_EQ(s.frames, c.frames);
    EXPECT_DOUBLE_EQ(s.fps, c.fps);
    EXPECT_DOUBLE_EQ(s.median, c.median);
    EXPECT_DOUBLE_EQ(s.p99, c.p99);
    EXPECT_DOUBLE_EQ(s.worst, c.worst);
  }
  FrameTimeSummary empty = SummariseFrameTimes({});
  EXPECT_EQ(empty.frames, 0);
  EXPECT_EQ(empty.fps, 0.0);
}

TEST(Benchmark, SummaryDoesNotDependOnFrameOrder) {
  std::mt19937 random(3);
  std::vector<double> ms(777);
  for (double& v : ms) v = std::uniform_real_distribution<double>(0.1, 9.0)(random);
  FrameTimeSummary first = SummariseFrameTimes(ms);
  std::shuffle(ms.begin(), ms.end(), random);
  FrameTimeSummary second = SummariseFrameTimes(ms);
  EXPECT_EQ(first.median, second.median);
  EXPECT_EQ(first.p99, second.p99);
  EXPECT_EQ(first.worst, *std::max_element(ms.begin(), ms.end()));
  EXPECT_LE(first.median, first.p99);
  EXPECT_LE(first.p99, first.worst);
}

// From part 7's start only part 7's frames are timed, and --frames counts timed frames only.
TEST(Benchmark, TimesOnlyTheFramesFromTheStartMoment) {
  ASSERT_TRUE(std::filesystem::exists("do0z.avi")) << "do0z.avi is missing from the build folder";
  testing::internal::CaptureStdout();
  const int code = RunBenchmark({5, 4, BuiltInSync().partStartTimes[PART_COUNT - 1]});
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(code, EXIT_NORMAL) << out;
  // The table's rows: a part number or "all", then the frame count.
  std::vector<std::pair<std::string, int>> rows;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string label;
    int frames = 0;
    if (fields >> label >> frames && (label == "all" || std::isdigit(static_cast<unsigned char>(label[0])))) {
      rows.emplace_back(label, frames);
    }
  }
  const std::vector<std::pair<std::string, int>> expected = {{"7", 4}, {"all", 4}};
  EXPECT_EQ(rows, expected) << out;
}
