// Recording the real show: frame count of the fixed step, repeatable output, failures reported
// before the show runs, and Ctrl-C leaving a file that plays. Runs in the build folder, where the
// build puts do0z.avi.
#include "app/recorder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "base/fatal.h"
#include "capture/video_writer.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string Y4M_HEADER = "YUV4MPEG2 W512 H384 F60:1 Ip A1:1 C444 XCOLORRANGE=LIMITED\n";
constexpr size_t Y4M_FRAME_BYTES = 6 + 512 * 384 * 3;

using testsupport::ReadBytes;
using testsupport::TempFolder;

bool HaveArchive() { return fs::exists("do0z.avi"); }

// Starts the program with the arguments, its output thrown away; returns its process id.
pid_t StartProgram(std::vector<std::string> args) {
  args.insert(args.begin(), std::string(QV_BINARY_DIR) + "/qvdemo");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits until the file holds at least the given number of bytes; false after the time limit.
bool WaitForSize(const std::string& path, uintmax_t bytes, int seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    std::error_code error;
    if (fs::file_size(path, error) >= bytes && !error) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

int WaitExitCode(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

}  // namespace

TEST(Recorder, FrameCountOfTheFixedStep) {
  // Steps that are exact in binary reach 120.0 exactly, and that frame is still shown.
  struct Case {
    int fps, frames;
  } exact[] = {{1, 120}, {2, 240}, {4, 480}, {8, 960}};
  for (const Case& c : exact) EXPECT_EQ(ShowFrameCount(c.fps), c.frames) << c.fps;
  // Other steps drift by the rounding of the float sum, a frame or two over the whole show.
  for (int fps : {10, 25, 30, 50, 60, 144}) EXPECT_NEAR(ShowFrameCount(fps), fps * 120, 2) << fps;
}

TEST(Recorder, Y4mOfTheFirstFramesIsTheSameEveryRun) {
  ASSERT_TRUE(HaveArchive()) << "do0z.avi is missing from the build folder: build the content target";
  TempFolder folder;
  const std::string first = folder / "first.y4m", second = folder / "second.y4m";
  ASSERT_EQ(RecordShow({first, 60, 0, 3}), EXIT_NORMAL);
  ASSERT_EQ(RecordShow({second, 60, 0, 3}), EXIT_NORMAL);
  std::vector<uint8_t> a = ReadBytes(first), b = ReadBytes(second);
  ASSERT_EQ(a.size(), Y4M_HEADER.size() + 3 * Y4M_FRAME_BYTES);
  EXPECT_EQ(std::string(a.begin(), a.begin() + Y4M_HEADER.size()), Y4M_HEADER);
  EXPECT_TRUE(a == b) << "two recordings of the same frames differ";
  // The picture is there: the middle row of the third frame is not all one value.
  const uint8_t* luma = a.data() + Y4M_HEADER.size() + 2 * Y4M_FRAME_BYTES + 6;
  const uint8_t* row = luma + 192 * 512;
  EXPECT_FALSE(std::all_of(row, row + 512, [&](uint8_t v) { return v == row[0]; }));
}

TEST(Recorder, AnOutputThatCannotBeOpenedFailsBeforeTheShow) {
  TempFolder folder;
  std::ofstream(folder / "file") << "x";
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RecordShow({folder / "file/show.y4m", 60, 0, 0}), EXIT_RECORD_FAILED);
  EXPECT_EQ(RecordShow({folder / "file/frames/", 60, 0, 0}), EXIT_RECORD_FAILED);
  // The whole show would take far longer than this.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(Recorder, CtrlCEndsTheRecordingWithAFileThatPlays) {
  ASSERT_TRUE(HaveArchive()) << "do0z.avi is missing from the build folder: build the content target";
  TempFolder folder;
  const std::string y4m = folder / "show.y4m";
  pid_t pid = StartProgram({"--record", y4m});
  ASSERT_GT(pid, 0);
  bool started = WaitForSize(y4m, Y4M_HEADER.size() + 3 * Y4M_FRAME_BYTES, 60);
  kill(pid, SIGINT);
  EXPECT_EQ(WaitExitCode(pid), EXIT_INTERRUPTED);
  ASSERT_TRUE(started) << "no frames were written within 60 s";
  uintmax_t size = fs::file_size(y4m);
  // Whole frames only, and far fewer than the show's.
  EXPECT_EQ((size - Y4M_HEADER.size()) % Y4M_FRAME_BYTES, 0u) << size;
  EXPECT_LT((size - Y4M_HEADER.size()) / Y4M_FRAME_BYTES, uintmax_t(ShowFrameCount(60)));
}

TEST(Recorder, CtrlCDuringAnMp4RecordingLeavesAPlayableVideoWithSound) {
  ASSERT_TRUE(HaveArchive()) << "do0z.avi is missing from the build folder: build the content target";
  const char* path = std::getenv("PATH");
  if (FindProgram("ffprobe", path ? path : "").empty()) GTEST_SKIP() << "ffmpeg is not installed";
  TempFolder folder;
  const std::string mp4 = folder / "show.mp4";
  const std::string log = folder / "probe.txt";
  pid_t pid = StartProgram({"--record", mp4, "--fps", "10"});
  ASSERT_GT(pid, 0);
  // ffmpeg writes the file as it goes: wait until it has some of the video, then interrupt.
  bool started = WaitForSize(mp4, 64 * 1024, 120);
  kill(pid, SIGINT);
  EXPECT_EQ(WaitExitCode(pid), EXIT_INTERRUPTED);
  ASSERT_TRUE(started) << "the video did not grow within 120 s";
  std::string command = "ffprobe -v error -show_entries stream=codec_type,duration -of csv=p=0 '" + mp4 + "' > '" + log + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(log);
  std::string probe((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  double video = -1, audio = -1;
  std::istringstream lines(probe);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("video,", 0) == 0) video = std::atof(line.c_str() + 6);
    if (line.rfind("audio,", 0) == 0) audio = std::atof(line.c_str() + 6);
  }
  EXPECT_GT(video, 0.0) << probe;
  EXPECT_LT(video, 120.0) << probe;
  // The music stops where the stopped video stops.
  EXPECT_NEAR(audio, video, 0.1) << probe;
}
