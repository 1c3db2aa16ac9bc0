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
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "app/music_file.h"
#include "app/sync_file.h"
#include "base/data_archive.h"
#include "base/fatal.h"
#include "base/pack_path.h"
#include "app/gentle.h"
#include "capture/video_writer.h"
#include "image/image.h"
#include "tests/content/content_archive.h"
#include "tests/show/frame_statistics.h"
#include "tests/support/command.h"
#include "tests/support/mixer_decode.h"
#include "tests/support/ogg_pages.h"
#include "tests/support/png_reader.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_writer.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string Y4M_HEADER = "YUV4MPEG2 W512 H384 F60:1 Ip A1:1 C444 XCOLORRANGE=LIMITED\n";
constexpr size_t Y4M_FRAME_BYTES = 6 + 512 * 384 * 3;

using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::ScopedEnv;
using testsupport::TempFolder;
using testsupport::WriteZip;

bool HaveArchive() { return fs::exists("do0z.avi"); }

// Starts the program with the arguments (in the folder cwd when given), its output thrown away;
// returns its process id.
pid_t StartProgram(std::vector<std::string> args, const std::string& cwd = "") {
  args.insert(args.begin(), std::string(QV_BINARY_DIR) + "/qvdemo");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The size of a recording under way: the output is written to a new file beside its name (".qv",
// six letters, its extension) until it is complete; the larger of that and the name itself.
uintmax_t OutputSize(const fs::path& path) {
  std::error_code error;
  uintmax_t size = 0;
  for (fs::directory_iterator entry(path.parent_path(), error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    const bool beside = name.rfind(".qv", 0) == 0 && entry->path().extension() == path.extension();
    if (!beside && entry->path() != path) continue;
    std::error_code sizeError;
    const uintmax_t bytes = fs::file_size(entry->path(), sizeError);
    if (!sizeError) size = std::max(size, bytes);
  }
  return size;
}

// Waits until the recording holds at least the given number of bytes; false after the time limit.
bool WaitForSize(const std::string& path, uintmax_t bytes, int seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (OutputSize(path) >= bytes) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The names in a folder, sorted.
std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    names.push_back(entry->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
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

// --record --gentle writes what gentle mode shows: the show's opening frame (nearly its negative,
// bright) held down near the black it rises from, and the frames of a plain recording otherwise.
TEST(Recorder, AGentleRecordingHoldsTheGentlePicture) {
  ASSERT_TRUE(HaveArchive()) << "do0z.avi is missing from the build folder: build the content target";
  TempFolder folder;
  RecordRequest plain{folder / "plain/", 60, 0, 2};
  RecordRequest gentle = plain;
  gentle.path = folder / "gentle/";
  gentle.gentle = true;
  ASSERT_EQ(RecordShow(plain), EXIT_NORMAL);
  ASSERT_EQ(RecordShow(gentle), EXIT_NORMAL);
  const size_t offset = size_t(WIDTH) * (SCREEN_HEIGHT - HEIGHT) / 2;
  const auto luminance = [&](const fs::path& png) {
    const testsupport::PngPixels frame = testsupport::ReadPngFile(png.string());
    EXPECT_TRUE(frame.ok && frame.width == WIDTH && frame.height == SCREEN_HEIGHT) << png;
    return frame.ok ? MeasureFrame(frame.pixels.data() + offset, WIDTH, HEIGHT).luminance : -1.0;
  };
  const double plainFirst = luminance(folder / "plain/frame_000000.png");
  const double gentleFirst = luminance(folder / "gentle/frame_000000.png");
  EXPECT_GT(plainFirst, 0.3);
  EXPECT_GE(gentleFirst, 0.0);
  EXPECT_LE(gentleFirst, GENTLE_SWING + 1e-9);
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
  pid_t pid = StartProgram({"--record", mp4, "--fps", "10"});
  ASSERT_GT(pid, 0);
  // ffmpeg writes the file as it goes: wait until it has some of the video, then interrupt.
  bool started = WaitForSize(mp4, 64 * 1024, 120);
  kill(pid, SIGINT);
  EXPECT_EQ(WaitExitCode(pid), EXIT_INTERRUPTED);
  ASSERT_TRUE(started) << "the video did not grow within 120 s";
  const testsupport::CommandResult ffprobe =
      RunCommand("ffprobe -v error -show_entries stream=codec_type,duration -of csv=p=0 '" + mp4 + "' 2>&1");
  ASSERT_EQ(ffprobe.status, 0) << ffprobe.output;
  const std::string& probe = ffprobe.output;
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

namespace {

const std::string PACK = std::string(QV_BINARY_DIR) + "/do0z.avi";

// A zip archive written with minizip: the given members and their bytes.
std::string ReadText(const std::string& path) {
  std::vector<uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

bool HaveFfmpeg() {
  const char* path = std::getenv("PATH");
  return !FindProgram("ffmpeg", path ? path : "").empty() && !FindProgram("ffprobe", path ? path : "").empty();
}

}  // namespace

// The archive, a show file on disk the lookup would take, and every other name for them (another
// spelling, a hard link, a symbolic link, a folder of frames whose music file is the show's): a
// recording onto any of them is refused before anything is written, --overwrite or not.
TEST(Recorder, RecordingOntoTheShowsOwnFilesIsRefusedBeforeAnythingIsWritten) {
  TempFolder work;
  work.Enter();
  WriteZip("do0z.avi", {{"bk.png", "zip-bk"}, {"qv2.wav", "zip-music"}});
  std::ofstream("bk.png") << "disk-bk";
  fs::create_directory("data");
  std::ofstream("data/qv2.wav") << "disk-music";
  fs::create_hard_link("do0z.avi", "clip.mkv");
  fs::create_symlink("bk.png", "link.y4m");
  const std::string archive = ReadText("do0z.avi");
  const std::string absolute = (fs::current_path() / "do0z.avi").string();
  for (const std::string& path : {std::string("do0z.avi"), std::string("./do0z.avi"), absolute,
                                  std::string("clip.mkv"), std::string("link.y4m"), std::string("bk.png"),
                                  std::string("data/")}) {
    SCOPED_TRACE(path);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RecordShow({path, 10, 0, 1, 0.0f, true}), EXIT_RECORD_FAILED);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("refusing to record onto"), std::string::npos) << err;
    EXPECT_EQ(ReadText("do0z.avi"), archive);
    EXPECT_EQ(ReadText("bk.png"), "disk-bk");
    EXPECT_EQ(ReadText("data/qv2.wav"), "disk-music");
    EXPECT_FALSE(fs::exists("data/" + PngFrameName(0)));
  }
}

// The program run in the folder with the arguments, with --overwrite: its exit status and what it
// said on standard error.
testsupport::CommandResult RecordIn(const fs::path& folder, const std::string& output, const std::string& more = "") {
  return RunCommand("cd '" + folder.string() + "' && '" + QV_BINARY_DIR + "/qvdemo' --record '" + output +
                    "' --overwrite --frames 5 --fps 10 " + more + " 2>&1 >/dev/null");
}

// Every name and link of a file the show reads, and every name the show would read a file by, is
// refused before anything is made, --overwrite or not: a frame of a folder (any frame, not just
// the first found) linked to the archive, a link to a sync file the archive does not hold, a name
// the show would take in place of the archive's copy (whether it exists yet or not), a folder
// where the music beside the frames would be such a name.
TEST(Recorder, NoNameOrLinkOfAFileTheShowReadsIsRecordedOnto) {
  ASSERT_TRUE(fs::exists(PACK));
  TempFolder work;
  fs::copy_file(PACK, work / "do0z.avi");
  const std::vector<uint8_t> archive = ReadBytes(work / "do0z.avi");
  std::string error;
  ASSERT_TRUE(WriteTextFile(work / "sync.txt", WriteSyncText(BuiltInSync()), false, error)) << error;
  const std::vector<uint8_t> sync = ReadBytes(work / "sync.txt");
  fs::create_directories(work / "hard");
  testsupport::WriteFile(work / ("hard/" + PngFrameName(0)), "");
  fs::create_hard_link(work / "do0z.avi", work / ("hard/" + PngFrameName(2)));
  fs::create_directories(work / "soft");
  testsupport::WriteFile(work / ("soft/" + PngFrameName(0)), "");
  fs::create_symlink("../do0z.avi", work / ("soft/" + PngFrameName(2)));
  fs::create_hard_link(work / "sync.txt", work / "hard.y4m");
  fs::create_symlink("sync.txt", work / "soft.y4m");
  fs::create_directories(work / "data");
  const std::vector<std::string> before = FolderEntries(work.path);
  struct Case {
    std::string output;
    std::string showFile;  // as the refusal names it
  } cases[] = {
      {"hard/", "do0z.avi"},      {"soft", "do0z.avi"},     {"hard.y4m", "sync.txt"},   {"soft.y4m", "sync.txt"},
      {"./sync.txt", "sync.txt"}, {"bk.png", "bk.png"},     {"cumball.xml", "cumball.xml"},
      {"data/bk.png", "data/bk.png"}, {"data/sync.txt", "data/sync.txt"}, {"data/", "data/qv2.wav"},
      {"qv2.ogg", "qv2.ogg"},     {"./", "qv2.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const testsupport::CommandResult run = RecordIn(work.path, c.output);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("refusing to record onto " + c.output), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"" + c.showFile + "\""), std::string::npos) << run.output;
    EXPECT_EQ(ReadBytes(work / "do0z.avi"), archive);
    EXPECT_EQ(ReadBytes(work / "sync.txt"), sync);
    EXPECT_EQ(FolderEntries(work.path), before);
    EXPECT_TRUE(fs::is_empty(work / "data"));
    EXPECT_EQ(FolderEntries(work / "hard"), (std::vector<std::string>{PngFrameName(0), PngFrameName(2)}));
  }
}

// A file the show reads only because a scene names it (an object on disk under a name of the
// maker's choosing) is known once the set-up has read it: the recording is refused at its first
// frame, before any output is made, and the file stays as it was.
TEST(Recorder, AFileAScenesNamesIsRefusedOnceTheSetUpHasReadIt) {
  ASSERT_TRUE(fs::exists(PACK));
  const auto& pack = content_test::Pack();
  ASSERT_TRUE(pack.count("cumball.xml") && pack.count("cumball.lwo"));
  TempFolder work;
  fs::create_symlink(PACK, work / "do0z.avi");
  std::string scene(pack.at("cumball.xml").begin(), pack.at("cumball.xml").end());
  const size_t at = scene.find("\"cumball.lwo\"");
  ASSERT_NE(at, std::string::npos);
  scene.replace(at, 13, "\"mesh.y4m\"");
  testsupport::WriteFile(work / "cumball.xml", scene);
  const std::vector<uint8_t>& mesh = pack.at("cumball.lwo");
  testsupport::WriteFile(work / "mesh.y4m", mesh);
  const testsupport::CommandResult run = RecordIn(work.path, "mesh.y4m");
  EXPECT_EQ(WEXITSTATUS(run.status), EXIT_RECORD_FAILED) << run.output;
  EXPECT_NE(run.output.find("refusing to record onto mesh.y4m: it is the show's own \"mesh.y4m\""), std::string::npos)
      << run.output;
  EXPECT_EQ(ReadBytes(work / "mesh.y4m"), mesh);
  EXPECT_EQ(FolderEntries(work.path), (std::vector<std::string>{"cumball.xml", "do0z.avi", "mesh.y4m"}));
}

// A recording that fails (ffmpeg knows no format by the name's extension) leaves nothing behind:
// no empty file under the name, no temporary beside it, no folder made for it.
TEST(Recorder, AFailedRecordingLeavesNothingBehind) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh --test installs it)";
  ASSERT_TRUE(fs::exists(PACK));
  TempFolder work;
  fs::create_symlink(PACK, work / "do0z.avi");
  for (const std::string& output : {std::string("clip.qqq"), std::string("sub/clip.qqq")}) {
    SCOPED_TRACE(output);
    if (output.find('/') != std::string::npos) fs::create_directory(work / "sub");
    const testsupport::CommandResult run = RecordIn(work.path, output);
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_EQ(FolderEntries(work.path), output.find('/') != std::string::npos
                                            ? (std::vector<std::string>{"do0z.avi", "sub"})
                                            : (std::vector<std::string>{"do0z.avi"}));
    if (fs::exists(work / "sub")) {
      EXPECT_TRUE(fs::is_empty(work / "sub"));
    }
  }
}

// A pack the show finds beyond the working directory (beside the program, installed) is the show's
// own as well: a recording onto it is refused, --overwrite or not.
TEST(Recorder, RecordingOntoAPackFoundElsewhereIsRefused) {
  TempFolder work;
  work.Enter();
  const fs::path beside = work.path / "program";
  fs::create_directory(beside);
  WriteZip((beside / "do0z.avi").string(), {{"bk.png", "zip-bk"}});
  const std::string archive = ReadText((beside / "do0z.avi").string());
  packLookup.folders = {beside.string()};
  testing::internal::CaptureStderr();
  EXPECT_EQ(RecordShow({(beside / "do0z.avi").string(), 10, 0, 1, 0.0f, true}), EXIT_RECORD_FAILED);
  const std::string err = testing::internal::GetCapturedStderr();
  PackLookupReset();
  EXPECT_NE(err.find("refusing to record onto"), std::string::npos) << err;
  EXPECT_EQ(ReadText((beside / "do0z.avi").string()), archive);
}

// An earlier recording is not replaced without --overwrite: a file, or a folder that holds frames
// or the music file from before. A new name or an empty folder is written at once.
TEST(Recorder, AnExistingOutputIsKeptUnlessOverwriteIsGiven) {
  TempFolder work;
  work.Enter();
  std::ofstream("old.y4m") << "keep";
  std::ofstream("old.mp4") << "keep";
  fs::create_directory("frames");
  std::ofstream("frames/" + PngFrameName(41)) << "keep";
  fs::create_directory("sound");
  std::ofstream("sound/qv2.wav") << "keep";
  fs::create_directory("ogg");
  std::ofstream("ogg/qv2.ogg") << "keep";
  fs::create_directory("empty");
  struct Case {
    std::string path;
    bool existing;
  } cases[] = {{"old.y4m", true}, {"old.mp4", true},  {"frames/", true}, {"frames", true},
               {"sound/", true},  {"ogg/", true},     {"new.mp4", false}, {"empty/", false}, {"new/", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string refusal = OutputRefusal({c.path, 10, 0, 1, 0.0f, false});
    EXPECT_EQ(!refusal.empty(), c.existing) << refusal;
    if (c.existing) {
      EXPECT_NE(refusal.find("--overwrite"), std::string::npos) << refusal;
    }
    EXPECT_EQ(OutputRefusal({c.path, 10, 0, 1, 0.0f, true}), "");
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(RecordShow({"old.y4m", 10, 0, 1, 0.0f, false}), EXIT_RECORD_FAILED);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadText("old.y4m"), "keep");
}

// A recording from a moment runs the frames before it unseen, as a late start of the show does:
// its frames are the whole show's frames from that moment, and its music is the music of that
// moment. From the beginning, frame k shows the show at (k + 1) / fps, and so does the music.
TEST(Recorder, ARecordingFromAMomentHasThePicturesAndTheSoundOfThatMoment) {
  ASSERT_TRUE(HaveArchive()) << "do0z.avi is missing from the build folder: build the content target";
  TempFolder folder;
  const int fps = 10;
  const float start = 1.0f;
  float firstClock = 0.0f;
  const int skipped = ShowFrameCount(fps) - ShowFrameCountFrom(fps, start, &firstClock);
  ASSERT_GT(skipped, 5);
  ASSERT_EQ(RecordShow({folder / "whole.y4m", fps, 0, skipped + 2}), EXIT_NORMAL);
  ASSERT_EQ(RecordShow({folder / "late.y4m", fps, 0, 2, start}), EXIT_NORMAL);
  const std::vector<uint8_t> whole = ReadBytes(folder / "whole.y4m"), late = ReadBytes(folder / "late.y4m");
  ASSERT_EQ(late.size(), Y4M_HEADER.size() + 2 * Y4M_FRAME_BYTES);
  ASSERT_EQ(whole.size(), Y4M_HEADER.size() + size_t(skipped + 2) * Y4M_FRAME_BYTES);
  EXPECT_TRUE(std::equal(late.begin() + long(Y4M_HEADER.size()), late.end(),
                         whole.begin() + long(Y4M_HEADER.size() + size_t(skipped) * Y4M_FRAME_BYTES)))
      << "the frames recorded from " << start << " s are not the show's frames of that moment";

  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh --test installs it)";
  // The music as the show has it (the pack's Ogg Vorbis decoded by the mixer), mixed to one channel.
  dataArchive.Open("do0z.avi");
  const MemChunk file = ReadMusicFile();
  DataArchiveReset();
  ASSERT_GT(file.size, 0);
  const testsupport::DecodedSound decoded = testsupport::DecodeWithMixer(file.data.get(), size_t(file.size));
  ASSERT_TRUE(decoded.error.empty()) << decoded.error;
  auto track = [&](size_t frame) {
    return (double(decoded.samples[2 * frame]) + double(decoded.samples[2 * frame + 1])) / 2;
  };
  struct Case {
    float start;
  } cases[] = {{0.0f}, {start}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    float first = 0.0f;
    ShowFrameCountFrom(fps, c.start, &first);
    const std::string mp4 = folder / ("from" + std::to_string(int(c.start)) + ".mp4");
    ASSERT_EQ(RecordShow({mp4, fps, 0, 8, c.start}), EXIT_NORMAL);
    // Every frame is stamped with its place in the video, from 0.
    const std::string stamps = RunCommand("ffprobe -v error -select_streams v -show_entries frame=pts_time -of csv=p=0 '" + mp4 + "'").output;
    std::istringstream lines(stamps);
    int k = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.empty()) continue;  // ffprobe's line for a frame's side data
      EXPECT_NEAR(std::atof(line.c_str()), double(k) / fps, 1e-3) << k;
      ++k;
    }
    EXPECT_EQ(k, 8) << stamps;
    // The sound at video time t is the track at first + t: the lag of best match is first.
    const std::string pcm = RunCommand("ffmpeg -v error -i '" + mp4 + "' -map 0:a -f s16le -ac 1 -ar 44100 -").output;
    const size_t window = 16384;
    ASSERT_GE(pcm.size() / 2, window);
    std::vector<double> sound(window);
    for (size_t i = 0; i < window; ++i) sound[i] = double(int16_t(uint8_t(pcm[2 * i]) | uint8_t(pcm[2 * i + 1]) << 8));
    const long expected = std::lround(double(first) * 44100);
    const long from = std::max(0L, expected - 2205), to = expected + 2205;
    ASSERT_LT(size_t(to) + window, decoded.Frames());
    std::vector<double> music(size_t(to - from) + window);
    for (size_t i = 0; i < music.size(); ++i) music[i] = track(size_t(from) + i);
    long bestLag = -1;
    double best = -1e300;
    for (long lag = from; lag <= to; ++lag) {
      double sum = 0;
      for (size_t i = 0; i < window; i += 4) sum += sound[i] * music[size_t(lag - from) + i];
      if (sum > best) {
        best = sum;
        bestLag = lag;
      }
    }
    EXPECT_NEAR(double(bestLag) / 44100, double(first), 0.001) << "the picture shows " << first << " s of the show";
  }
}

// Music the show cannot play makes the show run silent; a recording is then a silent video, with
// the warning the show gives, naming the file.
TEST(Recorder, UnplayableMusicGivesASilentVideoWithTheShowsWarning) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh --test installs it)";
  ASSERT_TRUE(fs::exists(PACK));
  TempFolder work;
  work.Enter();
  fs::create_symlink(PACK, "do0z.avi");
  std::string damaged = "RIFF\x10\0\0\0WAVEfmt ";
  for (int i = 0; i < 4000; ++i) damaged += char(i * 37);
  std::ofstream("qv2.wav", std::ios::binary) << damaged;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int code = RecordShow({"silent.mp4", 10, 0, 3});
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, EXIT_NORMAL) << err;
  EXPECT_NE(out.find("Error in music!"), std::string::npos) << out;
  EXPECT_NE(err.find("\"qv2.wav\" cannot be played: the recording has no sound"), std::string::npos) << err;
  const std::string streams = RunCommand("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 silent.mp4").output;
  EXPECT_EQ(streams, "video\n");
}

// The music reaches ffmpeg through a pipe: whichever way a recording ends (Ctrl-C while loading or
// while recording, a fatal data error), no temporary file is left behind.
TEST(Recorder, NoTemporaryFileIsLeftOnAnyWayOut) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh --test installs it)";
  ASSERT_TRUE(fs::exists(PACK));
  TempFolder temporary, broken, work;
  fs::create_symlink(PACK, broken / "do0z.avi");
  fs::create_symlink(PACK, work / "do0z.avi");
  std::ofstream(broken / "cumball.xml") << "<scene>\r\n<object name=\"o\" mesh=\"none\"/>\r\n</scene>\r\n";
  ScopedEnv temporaryFolder("TMPDIR", temporary.path.c_str());
  struct Case {
    const char* what;
    const TempFolder& folder;
    double interruptAfter;  // seconds; 0: no interruption
  } cases[] = {{"Ctrl-C while loading", work, 0.3}, {"Ctrl-C while recording", work, -1}, {"a fatal data error", broken, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string mp4 = c.folder / "show.mp4";
    fs::remove(mp4);
    pid_t pid = StartProgram({"--record", "show.mp4", "--fps", "10"}, c.folder.path.string());
    ASSERT_GT(pid, 0);
    if (c.interruptAfter > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(int(c.interruptAfter * 1000)));
      kill(pid, SIGINT);
    } else if (c.interruptAfter < 0) {
      EXPECT_TRUE(WaitForSize(mp4, 16 * 1024, 120));
      kill(pid, SIGINT);
    }
    const int code = WaitExitCode(pid);
    EXPECT_NE(code, EXIT_NORMAL);
    EXPECT_TRUE(fs::is_empty(temporary.path)) << fs::directory_iterator(temporary.path)->path();
    // Nor beside the output: the new file the video is written to is renamed or removed.
    for (const std::string& name : FolderEntries(c.folder.path)) EXPECT_NE(name.rfind(".qv", 0), 0u) << name;
    // A run that failed before its first frame made no file at all.
    if (c.interruptAfter == 0) {
      EXPECT_FALSE(fs::exists(mp4));
    }
  }
}

namespace {

// Whether the process runs: a zombie (ended, not yet reaped by whoever adopted it) does not.
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t name = line.rfind(')');
  return name != std::string::npos && name + 2 < line.size() && line[name + 2] != 'Z';
}

// Waits until the condition holds; false when it still does not after the seconds.
bool WaitUntil(const std::function<bool()>& condition, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The exit code of the started program, or -1 when it has not ended within the seconds (it is
// killed then).
int ExitCodeWithin(pid_t pid, int seconds) {
  int status = 0;
  if (!WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

}  // namespace

// An Ogg track whose granule positions all say 2^62 (with right checksums) plays in the show. A
// recording of 30 frames at 60 fps gets the first half second of it, as the show plays it, and
// ffmpeg ends with the recording, rather than squeezing in the whole track behind it.
TEST(Recorder, MusicWhoseTimestampsLieEndsWithTheRecording) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh --test installs it)";
  ASSERT_TRUE(fs::exists(PACK));
  TempFolder work;
  fs::create_symlink(PACK, work / "do0z.avi");
  work.Write("qv2.ogg", testsupport::WithGranulePositions(content_test::Pack().at("qv2.ogg"), int64_t{1} << 62));
  const pid_t pid = StartProgram({"--record", "show.mp4", "--frames", "30"}, work.path.string());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(ExitCodeWithin(pid, 120), EXIT_NORMAL) << "the recording did not end well within 120 s";
  const std::string pcm = RunCommand("ffmpeg -v error -i '" + (work / "show.mp4") + "' -map 0:a -f s16le -ac 1 -ar 44100 -").output;
  EXPECT_NEAR(double(pcm.size() / 2) / 44100, 0.5, 0.05);
  int loudest = 0;
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) loudest = std::max(loudest, std::abs(int(int16_t(uint8_t(pcm[i]) | uint8_t(pcm[i + 1]) << 8))));
  EXPECT_GT(loudest, 1000) << "the recording's sound is silent";
}

// ffmpeg never outlives the program: not when the program is stopped (SIGTERM) while ffmpeg, done
// with the frames, does not end (it is asked to stop, then killed), nor when the program itself is
// killed while recording (the kernel ends ffmpeg with it). The ffmpeg here is a script that takes
// the frames, then sleeps on and ignores SIGTERM, as an ffmpeg that spins would.
TEST(Recorder, FfmpegNeverOutlivesTheProgram) {
  ASSERT_TRUE(fs::exists(PACK));
  TempFolder work, tools;
  fs::create_symlink(PACK, work / "do0z.avi");
  const std::string pidFile = tools / "ffmpeg.pid", framesTaken = tools / "frames.taken";
  std::ofstream(tools / "ffmpeg") << "#!/bin/sh\ntrap '' TERM\necho $$ > '" << pidFile << ".new'\nmv '" << pidFile
                                  << ".new' '" << pidFile << "'\ncat > /dev/null\n: > '" << framesTaken
                                  << "'\nexec sleep 600\n";
  fs::permissions(tools / "ffmpeg", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  ScopedEnv searchPath("PATH", (tools.path.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin")).c_str());
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    bool killed;  // the program is killed while recording; else stopped while it waits for ffmpeg
  } cases[] = {
      {"SIGTERM while ffmpeg does not end", {"--record", "show.mp4", "--frames", "3", "--fps", "10"}, false},
      {"the program killed while recording", {"--record", "show.mp4", "--fps", "10"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(pidFile);
    fs::remove(framesTaken);
    fs::remove(work / "show.mp4");
    const pid_t pid = StartProgram(c.arguments, work.path.string());
    ASSERT_GT(pid, 0);
    if (c.killed) {
      ASSERT_TRUE(WaitUntil([&] { return fs::exists(pidFile); }, 120)) << "ffmpeg was not started within 120 s";
      kill(pid, SIGKILL);
      EXPECT_EQ(ExitCodeWithin(pid, 10), 1000 + SIGKILL);
    } else {
      ASSERT_TRUE(WaitUntil([&] { return fs::exists(framesTaken); }, 120)) << "the frames did not reach ffmpeg within 120 s";
      kill(pid, SIGTERM);
      const int code = ExitCodeWithin(pid, 30);
      EXPECT_NE(code, -1) << "the program still waits for ffmpeg 30 s after SIGTERM";
      EXPECT_EQ(code, EXIT_RECORD_FAILED);
    }
    const pid_t ffmpeg = std::atoi(ReadText(pidFile).c_str());
    ASSERT_GT(ffmpeg, 0);
    EXPECT_TRUE(WaitUntil([&] { return !Running(ffmpeg); }, 10)) << "ffmpeg outlived the program";
    if (Running(ffmpeg)) kill(ffmpeg, SIGKILL);
  }
}
