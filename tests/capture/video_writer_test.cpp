// The record writers: format choice, pixel conversions, Y4M and PNG output read back, ffmpeg
// encoding decoded back, and the behaviour without ffmpeg.
#include "capture/video_writer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "image/image.h"
#include "image/png_decode.h"
#include "tests/support/chunks.h"
#include "tests/support/command.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_writer.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ChunkFromBytes;
using testsupport::RunCommand;
using testsupport::ReadBytes;
using testsupport::ScopedEnv;
using testsupport::StereoWav;
using testsupport::TempFolder;

// Pixel art at its most demanding: neighbouring pixels of unrelated saturated colours.
constexpr uint32_t PALETTE[] = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00,
                                0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFF804020};

std::vector<uint32_t> TestPattern(int width, int height, int seed) {
  std::vector<uint32_t> pixels(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = PALETTE[(x * 3 + y * 5 + seed + (x / 4) * (y / 4)) % 8];
  }
  return pixels;
}

// A WAV file of the given length: 16-bit stereo at 44100 Hz, a 440 Hz tone.
std::vector<uint8_t> ToneWav(double seconds) {
  return StereoWav(int(seconds * testsupport::WAV_RATE),
                   [](int i) { return int16_t(8000 * std::sin(2 * M_PI * 440 * i / 44100.0)); });
}

bool HaveFfmpeg() {
  const char* path = std::getenv("PATH");
  return !FindProgram("ffmpeg", path ? path : "").empty() && !FindProgram("ffprobe", path ? path : "").empty();
}

}  // namespace

TEST(VideoWriter, FormatFollowsThePath) {
  TempFolder folder;
  fs::create_directory(folder.path / "existing.mp4");
  struct Case {
    std::string path;
    VideoFormat format;
  } cases[] = {
      {"show.mp4", VideoFormat::FFMPEG},
      {"clips/show.MKV", VideoFormat::FFMPEG},
      {"show.webm", VideoFormat::FFMPEG},
      {"show.y4m", VideoFormat::Y4M},
      {"dir.v2/SHOW.Y4M", VideoFormat::Y4M},
      {"frames/", VideoFormat::PNG_FOLDER},
      {"frames", VideoFormat::PNG_FOLDER},
      {"out.d/frames", VideoFormat::PNG_FOLDER},  // the dot belongs to the parent folder
      {folder / "existing.mp4", VideoFormat::PNG_FOLDER},
  };
  for (const Case& c : cases) EXPECT_EQ(VideoFormatOf(c.path), c.format) << c.path;
}

TEST(VideoWriter, ScaleNearestMakesEveryPixelABlock) {
  const uint32_t src[6] = {1, 2, 3, 4, 5, 6};  // 3 x 2
  for (int scale : {1, 2, 3}) {
    std::vector<uint32_t> dst(size_t(3 * scale) * (2 * scale), 0);
    ScaleNearest(src, 3, 2, scale, dst.data());
    for (int y = 0; y < 2 * scale; ++y) {
      for (int x = 0; x < 3 * scale; ++x) {
        ASSERT_EQ(dst[size_t(y) * 3 * scale + x], src[(y / scale) * 3 + x / scale]) << scale << " " << x << "," << y;
      }
    }
  }
}

TEST(VideoWriter, YuvConversionMatchesBt601StudioRange) {
  // Exact end points, then random colours against the floating-point definition.
  uint32_t fixed[2] = {0xFF000000, 0x00FFFFFF};  // alpha plays no part
  uint8_t y[2], cb[2], cr[2];
  ArgbToYuv444(fixed, 2, y, cb, cr);
  EXPECT_EQ(y[0], 16);
  EXPECT_EQ(y[1], 235);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(cb[i], 128);
    EXPECT_EQ(cr[i], 128);
  }

  std::mt19937 random(7);
  std::vector<uint32_t> argb(4096);
  for (uint32_t& p : argb) p = random();
  std::vector<uint8_t> ys(argb.size()), cbs(argb.size()), crs(argb.size());
  ArgbToYuv444(argb.data(), argb.size(), ys.data(), cbs.data(), crs.data());
  for (size_t i = 0; i < argb.size(); ++i) {
    double r = ((argb[i] >> 16) & 0xFF) / 255.0, g = ((argb[i] >> 8) & 0xFF) / 255.0, b = (argb[i] & 0xFF) / 255.0;
    double yRef = 16 + 65.481 * r + 128.553 * g + 24.966 * b;
    double cbRef = 128 - 37.797 * r - 74.203 * g + 112.0 * b;
    double crRef = 128 + 112.0 * r - 93.786 * g - 18.214 * b;
    ASSERT_NEAR(ys[i], yRef, 1.0) << std::hex << argb[i];
    ASSERT_NEAR(cbs[i], cbRef, 1.0) << std::hex << argb[i];
    ASSERT_NEAR(crs[i], crRef, 1.0) << std::hex << argb[i];
  }
}

TEST(VideoWriter, YuvConversionSse2MatchesTheScalarForm) {
#if !QV_SIMD_SSE2
  GTEST_SKIP() << "built without the SSE2 forms";
#else
  std::mt19937 random(11);
  // Lengths around the four-pixel step, so that the scalar tail is covered too.
  for (size_t n : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(7), size_t(64), size_t(1021)}) {
    std::vector<uint32_t> argb(n);
    for (uint32_t& p : argb) p = random();
    if (n >= 4) argb[0] = 0xFFFFFFFF, argb[1] = 0, argb[2] = 0xFF0000FF, argb[3] = 0x00FF0000;
    std::vector<uint8_t> a(3 * n + 1, 0xAA), b(3 * n + 1, 0xAA);
    ArgbToYuv444Scalar(argb.data(), n, a.data(), a.data() + n, a.data() + 2 * n);
    ArgbToYuv444Sse2(argb.data(), n, b.data(), b.data() + n, b.data() + 2 * n);
    EXPECT_EQ(a, b) << n;  // the guard byte at the end included
  }
#endif
}

TEST(VideoWriter, Y4mHoldsEveryFrameScaledWithItsHeader) {
  TempFolder folder;
  std::string path = folder / "clip.y4m";
  FrameFormat frameFormat{4, 2, 25, 2};
  std::string error;
  auto writer = OpenVideoWriter(path, frameFormat, {}, error);
  ASSERT_NE(writer, nullptr) << error;
  std::vector<uint32_t> frames[2] = {TestPattern(4, 2, 0), TestPattern(4, 2, 3)};
  for (auto& frame : frames) ASSERT_TRUE(writer->WriteFrame(frame.data()));
  ASSERT_TRUE(writer->Finish());

  std::vector<uint8_t> bytes = ReadBytes(path);
  std::string header = "YUV4MPEG2 W8 H4 F25:1 Ip A1:1 C444 XCOLORRANGE=LIMITED\n";
  const size_t plane = 8 * 4;
  ASSERT_EQ(bytes.size(), header.size() + 2 * (6 + 3 * plane));
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + header.size()), header);
  for (int f = 0; f < 2; ++f) {
    const uint8_t* frame = bytes.data() + header.size() + f * (6 + 3 * plane);
    ASSERT_EQ(std::string(frame, frame + 6), "FRAME\n");
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 8; ++x) {
        uint8_t ey, ecb, ecr;
        ArgbToYuv444(&frames[f][size_t(y / 2) * 4 + x / 2], 1, &ey, &ecb, &ecr);
        size_t i = size_t(y) * 8 + x;
        ASSERT_EQ(frame[6 + i], ey) << f << " " << x << "," << y;
        ASSERT_EQ(frame[6 + plane + i], ecb);
        ASSERT_EQ(frame[6 + 2 * plane + i], ecr);
      }
    }
  }
}

TEST(VideoWriter, PngFolderHoldsNumberedFramesAndTheMusic) {
  TempFolder folder;
  std::string path = folder / "frames/";  // created on open
  const std::vector<uint8_t> music = {'O', 'g', 'g', 'S', 0, 1, 2, 3};
  std::string error;
  auto writer = OpenVideoWriter(path, FrameFormat{6, 4, 60, 1}, {music, "qv2.ogg"}, error);
  ASSERT_NE(writer, nullptr) << error;
  std::vector<uint32_t> frames[3] = {TestPattern(6, 4, 0), TestPattern(6, 4, 1), TestPattern(6, 4, 2)};
  for (auto& frame : frames) ASSERT_TRUE(writer->WriteFrame(frame.data()));
  ASSERT_TRUE(writer->Finish());

  // Under the name the show read it by.
  EXPECT_EQ(ReadBytes(folder / "frames/qv2.ogg"), music);
  EXPECT_FALSE(std::filesystem::exists(folder / "frames/qv2.wav"));
  for (int f = 0; f < 3; ++f) {
    std::vector<uint8_t> png = ReadBytes(folder / ("frames/" + PngFrameName(f)));
    ASSERT_FALSE(png.empty()) << PngFrameName(f);
    Image image = DecodePng(ChunkFromBytes(png, PngFrameName(f)));
    ASSERT_EQ(image.width, 6);
    ASSERT_EQ(image.height, 4);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(image.pixels[i] & 0xFFFFFF, frames[f][i] & 0xFFFFFF) << f << " " << i;
    ImageFree(image);
  }
  EXPECT_FALSE(fs::exists(folder / ("frames/" + PngFrameName(3))));
}

// Every writer makes its files new beside their names and renames them over the names at the end:
// a hard or symbolic link under an output name (the video, a frame, the music beside frames) is
// replaced, and the file it leads to stays as it was. Until the end the name is untouched, and a
// writer dropped without finishing leaves nothing behind.
TEST(VideoWriter, EveryWriterReplacesALinkAndNeverWritesThroughIt) {
  struct Case {
    std::string output;  // in the folder
    std::string linked;  // the name in the folder that is a link to "precious"
    bool needsFfmpeg;
  } cases[] = {{"clip.y4m", "clip.y4m", false},
               {"frames/", "frames/" + PngFrameName(1), false},
               {"frames/", "frames/qv2.wav", false},
               {"clip.mkv", "clip.mkv", true}};
  const std::vector<uint8_t> music = StereoWav(800, [](int) { return int16_t(0); });
  for (const Case& c : cases) {
    for (bool hard : {false, true}) {
      SCOPED_TRACE(c.linked + (hard ? " (hard link)" : " (symbolic link)"));
      if (c.needsFfmpeg && !HaveFfmpeg()) continue;
      TempFolder folder;
      testsupport::WriteFile(folder / "precious", "keep me");
      fs::create_directories(fs::path(folder / c.linked).parent_path());
      if (hard) {
        fs::create_hard_link(folder / "precious", folder / c.linked);
      } else {
        fs::create_symlink(folder / "precious", folder / c.linked);
      }
      std::string error;
      auto writer = OpenVideoWriter(folder / c.output, FrameFormat{8, 6, 10, 1}, {music, "qv2.wav"}, error);
      ASSERT_NE(writer, nullptr) << error;
      const std::vector<uint32_t> frame = TestPattern(8, 6, 0);
      for (int f = 0; f < 3; ++f) ASSERT_TRUE(writer->WriteFrame(frame.data())) << writer->error();
      ASSERT_TRUE(writer->Finish()) << writer->error();
      EXPECT_EQ(ReadBytes(folder / "precious"), (std::vector<uint8_t>{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
      EXPECT_FALSE(fs::is_symlink(folder / c.linked));
      EXPECT_GT(fs::file_size(folder / c.linked), 7u);
      for (const auto& entry : fs::recursive_directory_iterator(folder.path)) {
        EXPECT_NE(entry.path().filename().string().rfind(".qv", 0), 0u) << entry.path();
      }
    }
  }
  // Dropped before Finish: the name never appears, and no temporary stays.
  TempFolder folder;
  {
    std::string error;
    auto writer = OpenVideoWriter(folder / "dropped.y4m", FrameFormat{8, 6, 10, 1}, {}, error);
    ASSERT_NE(writer, nullptr) << error;
    const std::vector<uint32_t> frame = TestPattern(8, 6, 0);
    ASSERT_TRUE(writer->WriteFrame(frame.data()));
    EXPECT_FALSE(fs::exists(folder / "dropped.y4m"));
  }
  EXPECT_TRUE(fs::is_empty(folder.path));
}

TEST(VideoWriter, UnwritablePlacesAreReportedOnOpen) {
  TempFolder folder;
  std::ofstream(folder / "file") << "x";
  std::string error;
  // A folder or file below a plain file can never be created.
  for (const std::string& path : {folder / "file/clip.y4m", folder / "file/frames/", folder / "file/clip.mp4"}) {
    error.clear();
    EXPECT_EQ(OpenVideoWriter(path, FrameFormat{4, 2, 25, 1}, {}, error), nullptr) << path;
    EXPECT_NE(error.find(path.substr(0, path.find("/file") + 5)), std::string::npos) << error;
  }
}

TEST(VideoWriter, FindProgramSearchesThePathInOrderForExecutables) {
  TempFolder folder;
  fs::create_directories(folder.path / "a");
  fs::create_directories(folder.path / "b");
  std::ofstream(folder / "a/tool") << "#!/bin/sh\n";  // not executable: skipped
  std::ofstream(folder / "b/tool") << "#!/bin/sh\n";
  chmod((folder / "b/tool").c_str(), 0755);
  fs::create_directories(folder.path / "c/tool");  // a folder is no program
  std::string a = folder / "a", b = folder / "b", c = folder / "c";
  EXPECT_EQ(FindProgram("tool", a + ":" + c + ":" + b), b + "/tool");
  EXPECT_EQ(FindProgram("tool", a + ":" + c), "");
  EXPECT_EQ(FindProgram("tool", ""), "");
  EXPECT_EQ(FindProgram(b + "/tool", ""), b + "/tool");
}

TEST(VideoWriter, FfmpegArgumentsKeepPixelsSharpAndMapTheMusic) {
  struct Case {
    const char* path;
    int scale;
    const char* pixelFormat;  // null: ffmpeg's own choice of codec
  } cases[] = {
      {"a.mp4", 2, "format=yuv420p"},
      {"a.mov", 4, "format=yuv420p"},
      {"a.mkv", 1, "format=yuv444p"},
      {"a.MP4", 3, "format=yuv444p"},
      {"a.webm", 2, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = FfmpegArguments(c.path, FrameFormat{512, 384, 60, c.scale}, "/tmp/m.wav");
    std::string line;
    for (const std::string& arg : args) line += arg + " ";
    EXPECT_EQ(args.front(), "ffmpeg");
    EXPECT_EQ(args.back(), std::string("file:") + c.path);
    EXPECT_NE(line.find("-video_size 512x384 -framerate 60 -i pipe:0 -i /tmp/m.wav -map 0:v -map 1:a"), std::string::npos) << line;
    EXPECT_NE(line.find("-shortest"), std::string::npos) << line;
    if (c.pixelFormat != nullptr) {
      EXPECT_NE(line.find("libx264"), std::string::npos) << line;
      EXPECT_NE(line.find(c.pixelFormat), std::string::npos) << line;
      std::string size = std::to_string(512 * c.scale) + ":" + std::to_string(384 * c.scale) + ":flags=neighbor";
      EXPECT_NE(line.find(size), std::string::npos) << line;
    } else {
      EXPECT_EQ(line.find("libx264"), std::string::npos) << line;
      EXPECT_NE(line.find("scale=iw*2:ih*2:flags=neighbor"), std::string::npos) << line;
    }
  }
  std::vector<std::string> silent = FfmpegArguments("a.mp4", FrameFormat{512, 384, 60, 2}, "");
  EXPECT_EQ(std::count(silent.begin(), silent.end(), "-i"), 1);
  EXPECT_EQ(std::count(silent.begin(), silent.end(), "-shortest"), 0);
  // The music is cut to begin at the moment the first frame shows, its samples timed by their count.
  std::vector<std::string> late = FfmpegArguments("a.mp4", FrameFormat{512, 384, 60, 2}, "pipe:3", 37.0166666);
  EXPECT_NE(std::find(late.begin(), late.end(), "asetpts=N/SR/TB,atrim=start=37.016666600,asetpts=PTS-STARTPTS,apad"),
            late.end());
  EXPECT_EQ(std::count(late.begin(), late.end(), "-t"), 0);
  // A recording of known length ends its music there, and its output at the latest there too.
  std::vector<std::string> bounded =
      FfmpegArguments("a.mp4", FrameFormat{512, 384, 60, 2, 30}, "pipe:3", 37.0166666);
  EXPECT_NE(std::find(bounded.begin(), bounded.end(),
                      "asetpts=N/SR/TB,atrim=start=37.016666600:end=37.516666600,asetpts=PTS-STARTPTS,apad"),
            bounded.end());
  const auto t = std::find(bounded.begin(), bounded.end(), "-t");
  ASSERT_NE(t, bounded.end());
  EXPECT_EQ(*(t + 1), "0.500000000");
}

// ffmpeg takes "name:rest" for one of its protocols: "pipe:1.mkv" would go to standard output and
// "tcp:x.mp4" to the network. Every name it is given means a file.
TEST(VideoWriter, NamesGivenToFfmpegAlwaysMeanFiles) {
  for (const char* path : {"pipe:1.mkv", "tcp:x.mp4", "/tmp/a.mp4", "file:b.mkv", "-y.mp4"}) {
    std::vector<std::string> args = FfmpegArguments(path, FrameFormat{512, 384, 60, 2}, "");
    EXPECT_EQ(args.back(), std::string("file:") + path);
    EXPECT_EQ(FfmpegFileName(path), std::string("file:") + path);
  }
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh --test installs it)";
  TempFolder folder;
  folder.Enter();
  std::string error;
  auto writer = OpenVideoWriter("pipe:1.mkv", FrameFormat{8, 6, 10, 1}, {}, error);
  ASSERT_NE(writer, nullptr) << error;
  const std::vector<uint32_t> frame = TestPattern(8, 6, 0);
  for (int f = 0; f < 3; ++f) ASSERT_TRUE(writer->WriteFrame(frame.data()));
  EXPECT_TRUE(writer->Finish()) << writer->error();
  writer.reset();
  const std::string frames =
      RunCommand("ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of csv=p=0 'file:" +
                 (folder / "pipe:1.mkv") + "' 2>&1").output;
  EXPECT_EQ(frames, "3\n") << "the video is not in the file pipe:1.mkv";
}

// A WAV file of silence with full-scale clicks at the given seconds: 16-bit stereo at 44100 Hz.
std::vector<uint8_t> ClickWav(double seconds, std::initializer_list<double> clicks) {
  std::vector<uint8_t> wav = ToneWav(seconds);
  const size_t data = 44;
  std::fill(wav.begin() + long(data), wav.end(), 0);
  for (double at : clicks) {
    const size_t frame = size_t(at * 44100);
    for (size_t i = 0; i < 64; ++i) {
      uint8_t* p = wav.data() + data + (frame + i) * 4;
      p[0] = p[2] = 0xFF;
      p[1] = p[3] = 0x5F;
    }
  }
  return wav;
}

// The music fed to ffmpeg begins at musicStart: the video's sound at time t is the track at
// musicStart + t, so a recording from a moment of the show has the sound of that moment. The
// music goes to ffmpeg through a pipe: no temporary file is left, or even made.
TEST(VideoWriter, TheMusicOfAVideoBeginsAtTheMomentOfItsFirstFrame) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh --test installs it)";
  TempFolder folder, temporary;
  ScopedEnv temporaryFolder("TMPDIR", temporary.path.c_str());
  const std::string path = folder / "clip.mkv";
  std::string error;
  const std::vector<uint8_t> clicks = ClickWav(3.0, {0.5, 1.25});
  auto writer = OpenVideoWriter(path, FrameFormat{8, 6, 10, 2}, {clicks, "qv2.wav"}, error, 0.3);
  const bool temporaryEmpty = fs::is_empty(temporary.path);
  ASSERT_NE(writer, nullptr) << error;
  EXPECT_TRUE(temporaryEmpty) << "a temporary file was made for the music";
  const std::vector<uint32_t> frame = TestPattern(8, 6, 0);
  for (int f = 0; f < 12; ++f) ASSERT_TRUE(writer->WriteFrame(frame.data()));
  ASSERT_TRUE(writer->Finish()) << writer->error();

  const std::string pcm = RunCommand("ffmpeg -v error -i '" + path + "' -map 0:a -f s16le -ac 1 -ar 44100 -").output;
  std::vector<int16_t> samples(pcm.size() / 2);
  std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
  // Times on the container's clock, as a player places them: the decoded sound begins at the
  // audio stream's start and the picture at the video stream's (Matroska shifts both by the
  // encoder's priming samples, which the decoder gives back).
  const std::string starts =
      RunCommand("ffprobe -v error -show_entries stream=codec_type,start_time -of csv=p=0 '" + path + "'").output;
  const size_t videoAt = starts.find("video,"), audioAt = starts.find("audio,");
  ASSERT_NE(videoAt, std::string::npos) << starts;
  ASSERT_NE(audioAt, std::string::npos) << starts;
  const double shift = std::atof(starts.c_str() + audioAt + 6) - std::atof(starts.c_str() + videoAt + 6);
  // The clicks at 0.5 s and 1.25 s of the track sound at 0.2 s and 0.95 s of the video.
  std::vector<double> onsets;
  for (size_t i = 0; i < samples.size(); ++i) {
    const double at = double(i) / 44100 + shift;
    if (std::abs(samples[i]) > 12000 && (onsets.empty() || at > onsets.back() + 0.1)) onsets.push_back(at);
  }
  ASSERT_EQ(onsets.size(), 2u) << pcm.size();
  EXPECT_NEAR(onsets[0], 0.2, 0.002);
  EXPECT_NEAR(onsets[1], 0.95, 0.002);
}

TEST(VideoWriter, WithoutFfmpegVideoFilesNameThePackageAndOtherFormatsWork) {
  TempFolder folder;
  ScopedEnv noFfmpeg("PATH", folder.path.c_str());  // a search path without ffmpeg on it
  std::string error;
  auto video = OpenVideoWriter(folder / "show.mp4", FrameFormat{4, 2, 25, 1}, {}, error);
  std::string y4mError;
  auto y4m = OpenVideoWriter(folder / "show.y4m", FrameFormat{4, 2, 25, 1}, {}, y4mError);

  EXPECT_EQ(video, nullptr);
  EXPECT_NE(error.find("ffmpeg is not installed"), std::string::npos) << error;
  EXPECT_NE(error.find("apt-get install ffmpeg"), std::string::npos) << error;
  EXPECT_NE(error.find(".y4m"), std::string::npos) << error;
  ASSERT_NE(y4m, nullptr) << y4mError;
  EXPECT_TRUE(y4m->Finish());
}

TEST(VideoWriter, FfmpegVideoDecodesToTheSharpPictureWithTheMusicCutToItsLength) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh --test installs it)";
  TempFolder folder;
  const int width = 64, height = 48, frameCount = 10, fps = 25;
  std::string path = folder / "clip.mp4";
  std::vector<uint8_t> music = ToneWav(2.0);  // longer than the 0.4 s of video
  std::string error;
  auto writer = OpenVideoWriter(path, FrameFormat{width, height, fps, 2}, {music, "qv2.wav"}, error);
  ASSERT_NE(writer, nullptr) << error;
  std::vector<std::vector<uint32_t>> frames;
  for (int f = 0; f < frameCount; ++f) frames.push_back(TestPattern(width, height, f));
  for (auto& frame : frames) ASSERT_TRUE(writer->WriteFrame(frame.data())) << writer->error();
  ASSERT_TRUE(writer->Finish()) << writer->error();

  std::string streams =
      RunCommand("ffprobe -v error -show_entries stream=codec_type,width,height,duration -of csv=p=0 '" + path + "'")
          .output;
  EXPECT_NE(streams.find("video,128,96"), std::string::npos) << streams;
  size_t audio = streams.find("audio,");
  ASSERT_NE(audio, std::string::npos) << streams;
  // The 2 s of music end with the 0.4 s of video (give or take an audio packet).
  double audioSeconds = std::atof(streams.c_str() + streams.find_last_of(',', streams.find('\n', audio)) + 1);
  EXPECT_NEAR(audioSeconds, 0.4, 0.05) << streams;

  // Decoded back to RGB, every pixel is nearer to its own source colour than to any other colour
  // of the pattern: a blurring scaler or chroma that spans two source pixels would mix unrelated
  // neighbours, while the encoder's own loss stays small on average.
  std::string rgb = RunCommand("ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt rgb24 -").output;
  ASSERT_EQ(rgb.size(), size_t(frameCount) * 128 * 96 * 3);
  auto channel = [](uint32_t colour, int ch) { return int(colour >> (16 - 8 * ch)) & 0xFF; };
  double totalError = 0;
  int misplaced = 0;
  for (int f = 0; f < frameCount; ++f) {
    for (int y = 0; y < 96; ++y) {
      for (int x = 0; x < 128; ++x) {
        uint32_t expected = frames[f][size_t(y / 2) * width + x / 2];
        const auto* got = reinterpret_cast<const uint8_t*>(rgb.data()) + ((size_t(f) * 96 + y) * 128 + x) * 3;
        auto distance = [&](uint32_t colour) {
          int sum = 0;
          for (int ch = 0; ch < 3; ++ch) sum += (got[ch] - channel(colour, ch)) * (got[ch] - channel(colour, ch));
          return sum;
        };
        for (int ch = 0; ch < 3; ++ch) totalError += std::abs(got[ch] - channel(expected, ch));
        for (uint32_t other : PALETTE) misplaced += other != expected && distance(other) <= distance(expected);
      }
    }
  }
  EXPECT_EQ(misplaced, 0);
  EXPECT_LT(totalError / (double(frameCount) * 128 * 96 * 3), 8.0);
}

namespace {

// Keeps what it is given; slow, so that frames queue up behind it; fails at a chosen frame.
class ProbeWriter : public VideoWriter {
 public:
  ProbeWriter(size_t pixels, int failAt) : pixels_(pixels), failAt_(failAt) {}
  bool WriteFrame(const uint32_t* argb) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (int(frames.size()) == failAt_) {
      error_ = "the disk is full";
      return false;
    }
    frames.emplace_back(argb, argb + pixels_);
    return true;
  }
  bool Finish() override {
    ++finishes;
    return true;
  }
  std::vector<std::vector<uint32_t>> frames;
  int finishes = 0;

 private:
  size_t pixels_;
  int failAt_;
};

}  // namespace

TEST(VideoWriter, WriteBehindWritesEveryFrameInOrderFromItsOwnCopy) {
  const FrameFormat frameFormat{4, 2, 25, 1};
  auto probe = std::make_unique<ProbeWriter>(8, -1);
  ProbeWriter* seen = probe.get();
  auto writer = WriteBehind(std::move(probe), frameFormat, 2);
  std::vector<uint32_t> screen(8);
  for (int f = 0; f < 12; ++f) {
    screen = TestPattern(4, 2, f);  // the caller reuses one buffer, as the show does
    ASSERT_TRUE(writer->WriteFrame(screen.data())) << f;
  }
  ASSERT_TRUE(writer->Finish());
  ASSERT_EQ(seen->frames.size(), 12u);
  for (int f = 0; f < 12; ++f) EXPECT_EQ(seen->frames[size_t(f)], TestPattern(4, 2, f)) << f;
  EXPECT_EQ(seen->finishes, 1);
}

TEST(VideoWriter, WriteBehindReportsAFailedWriteAndStillCompletesTheOutput) {
  const FrameFormat frameFormat{4, 2, 25, 1};
  auto probe = std::make_unique<ProbeWriter>(8, 3);
  ProbeWriter* seen = probe.get();
  auto writer = WriteBehind(std::move(probe), frameFormat, 2);
  std::vector<uint32_t> screen = TestPattern(4, 2, 0);
  int accepted = 0;
  while (accepted < 50 && writer->WriteFrame(screen.data())) ++accepted;
  EXPECT_LT(accepted, 50) << "the failure reaches the caller while frames are still coming";
  EXPECT_EQ(writer->error(), "the disk is full");
  EXPECT_FALSE(writer->Finish());
  EXPECT_EQ(writer->error(), "the disk is full");
  EXPECT_EQ(seen->frames.size(), 3u) << "nothing is written after the failed frame";
  EXPECT_EQ(seen->finishes, 1);
}
