// The flash report on recordings the program's own writers make (Y4M at two sizes, PNG frames):
// the same counts as the analysis of the frames themselves, its verdict as the exit code, its
// chart; and broken recordings refused with a message naming the file.
#include "app/flash_report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/recorder.h"
#include "base/fatal.h"
#include "capture/video_writer.h"
#include "image/image.h"
#include "image/luminance.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_folder.h"

namespace {

// A screen with a window-sized patch in its picture that is light on odd beats (every `period`
// frames), over a dim textured picture.
std::vector<uint32_t> Screen(int frame, int period, int light) {
  std::vector<uint32_t> screen(size_t(WIDTH) * SCREEN_HEIGHT, PackColour(0, 0, 0, 255));
  for (int y = 64; y < 64 + HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) screen[size_t(y) * WIDTH + size_t(x)] = PackColour(30 + (x * 7 + y) % 40, 40, 50, 255);
  }
  if ((frame / period) % 2 == 1) {
    for (int y = 100; y < 100 + 128; ++y) {
      for (int x = 200; x < 200 + 170; ++x) screen[size_t(y) * WIDTH + size_t(x)] = PackColour(light, light, light, 255);
    }
  }
  return screen;
}

void Record(const std::string& path, int scale, int frames, int period, int light) {
  std::string error;
  auto writer = OpenVideoWriter(path, {WIDTH, SCREEN_HEIGHT, 30, scale}, RecordedMusic{}, error);
  ASSERT_NE(writer, nullptr) << error;
  for (int i = 0; i < frames; ++i) ASSERT_TRUE(writer->WriteFrame(Screen(i, period, light).data()));
  ASSERT_TRUE(writer->Finish());
}

TEST(FlashReport, ReadsBackTheRecordersColours) {
  std::mt19937 random(4);
  int worst = 0;
  for (int i = 0; i < 20000; ++i) {
    const uint32_t argb = uint32_t(random()) | 0xFF000000u;
    uint8_t y, cb, cr;
    ArgbToYuv444Scalar(&argb, 1, &y, &cb, &cr);
    const uint32_t back = YuvToArgb(y, cb, cr);
    for (int shift = 0; shift <= 16; shift += 8) {
      worst = std::max(worst, std::abs(int(back >> shift & 255) - int(argb >> shift & 255)));
    }
  }
  // The studio range keeps about 7.8 bits a channel: a step or two either way.
  EXPECT_LE(worst, 2);
}

TEST(FlashReport, CountsTheSameFromEveryKindOfRecording) {
  testsupport::TempFolder folder;
  // Light enough for 0.1 in the patch's window, three flashes a second at 30 frames a second.
  Record(folder / "flash.y4m", 1, 60, 5, 110);
  Record(folder / "flash2.y4m", 2, 60, 5, 110);
  Record(folder / "frames/", 1, 60, 5, 110);
  FlashAnalysis direct;
  FlashAnalysisBegin(direct, WIDTH, SCREEN_HEIGHT, 64, HEIGHT, 30);
  for (int i = 0; i < 60; ++i) FlashAnalysisAddScreen(direct, Screen(i, 5, 110).data());
  FlashAnalysisFinish(direct);
  const FlashTotals expected = FlashAnalysisTotals(direct);
  ASSERT_EQ(expected.generalFlashes, 3);
  ASSERT_EQ(expected.frameGeneralFlashes, 0);
  for (const std::string name : {"flash.y4m", "flash2.y4m", "frames"}) {
    SCOPED_TRACE(name);
    RecordingReader reader;
    FlashAnalysis analysis;
    std::string error;
    ASSERT_TRUE(OpenRecording(folder / name, 30, reader, error)) << error;
    ASSERT_TRUE(AnalyseRecording(reader, analysis, error)) << error;
    EXPECT_EQ(analysis.frames, 60u);
    EXPECT_EQ(analysis.width, WIDTH);
    EXPECT_EQ(analysis.height, SCREEN_HEIGHT);
    const FlashTotals totals = FlashAnalysisTotals(analysis);
    EXPECT_EQ(totals.generalFlashes, expected.generalFlashes);
    EXPECT_EQ(totals.frameGeneralFlashes, 0);
    EXPECT_NEAR(totals.swing, expected.swing, 0.01);
    // The first window that flashes most holds most of the patch (at 200,100), where the frames
    // themselves put it, give or take what the studio range rounds.
    const FlashPlace at = analysis.seconds[size_t(totals.generalSecond)].generalAt;
    const FlashPlace exact = direct.seconds[size_t(expected.generalSecond)].generalAt;
    EXPECT_LE(std::abs(at.x - 200) * 128 + std::abs(at.y - 100) * 170, 170 * 128 / 2);
    EXPECT_NEAR(at.x, exact.x, 4);
    EXPECT_NEAR(at.y, exact.y, 4);
  }
}

TEST(FlashReport, ExitCodeIsTheVerdictAndTheChartIsDrawn) {
  testsupport::TempFolder folder;
  Record(folder / "flash.y4m", 1, 60, 5, 110);   // three flashes a second in one window
  Record(folder / "steady.y4m", 1, 60, 5, 40);   // a patch barely lighter than the picture
  const struct {
    const char* file;
    int limit;
    int exitCode;
  } cases[] = {
      {"flash.y4m", 0, EXIT_FLASH_LIMIT},
      {"flash.y4m", 2, EXIT_FLASH_LIMIT},
      {"flash.y4m", 3, EXIT_NORMAL},
      {"steady.y4m", 0, EXIT_NORMAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " with limit " << c.limit);
    const std::string chart = folder / (std::string(c.file) + ".png");
    EXPECT_EQ(RunFlashReport({folder / c.file, 30, chart, c.limit, 0}), c.exitCode);
    const testsupport::PngPixels png = testsupport::ReadPngFile(chart);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 1200);
    EXPECT_EQ(png.height, 400);
    EXPECT_FALSE(std::filesystem::exists(chart + ".part"));
  }
  // Without --chart the chart goes beside the recording.
  EXPECT_EQ(RunFlashReport({folder / "steady.y4m", 30, "", 0, 0}), EXIT_NORMAL);
  EXPECT_TRUE(std::filesystem::exists(folder / "steady.y4m.flashes.png"));
}

TEST(FlashReport, RefusesBrokenRecordingsNamingTheFile) {
  testsupport::TempFolder folder;
  const std::string header = "YUV4MPEG2 W512 H384 F30:1 Ip A1:1 C444\n";
  const std::string frame(size_t(WIDTH) * SCREEN_HEIGHT * 3, '\x80');
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"an empty file", ""},
      {"not a Y4M stream", "hello\n"},
      {"4:2:0 frames", "YUV4MPEG2 W512 H384 F30:1 C420jpeg\n"},
      {"another frame size", "YUV4MPEG2 W500 H384 F30:1 C444\n"},
      {"a huge frame size", "YUV4MPEG2 W4096000 H3072000 F30:1 C444\n"},
      {"no frame rate", "YUV4MPEG2 W512 H384 F0:1 C444\n"},
      {"a frame rate of a million", "YUV4MPEG2 W512 H384 F1000000:1 C444\n"},
      {"no frames", header},
      {"a frame cut short", header + "FRAME\n" + frame.substr(0, 1000)},
      {"a second frame cut short", header + "FRAME\n" + frame + "FRAME\n" + frame.substr(0, 10)},
      {"a frame header cut short", header + "FRAME\n" + frame + "FRA"},
      {"a frame header that is not one", header + "FRAME\n" + frame + "FRAMX\n" + frame},
      {"a header line without an end", "YUV4MPEG2 W512 H384 F30:1 C444" + std::string(5000, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder / "broken.y4m";
    folder.Write("broken.y4m", c.bytes);
    RecordingReader reader;
    FlashAnalysis analysis;
    std::string error;
    const bool read = OpenRecording(path, 30, reader, error) && AnalyseRecording(reader, analysis, error);
    EXPECT_FALSE(read);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(RunFlashReport({path, 30, folder / "chart.png", 0, 0}), EXIT_FATAL_DATA);
    EXPECT_FALSE(std::filesystem::exists(folder / "chart.png"));
  }
  // Folders: none there, no frames in it, a frame that is no PNG, frames of two sizes.
  std::filesystem::create_directory(folder.path / "empty");
  std::filesystem::create_directory(folder.path / "junk");
  folder.Write("junk/frame_000000.png", "not a png");
  Record(folder / "two/", 1, 2, 5, 100);
  Record(folder / "big/", 2, 3, 5, 100);
  std::filesystem::copy_file(folder.path / "big" / "frame_000002.png", folder.path / "two" / "frame_000002.png");
  for (const std::string name : {"missing", "missing.y4m", "empty", "junk", "two"}) {
    SCOPED_TRACE(name);
    RecordingReader reader;
    FlashAnalysis analysis;
    std::string error;
    EXPECT_FALSE(OpenRecording(folder / name, 30, reader, error) && AnalyseRecording(reader, analysis, error));
    EXPECT_NE(error.find(folder / name), std::string::npos) << error;
  }
}

}  // namespace
