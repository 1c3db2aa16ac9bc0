// Live reload: what each file of the show is and what it sets up again, a broken file that leaves
// the show as it was (its loader ending only a trial process), a changed file taken up at the same
// moment with every seek afterwards giving what a fresh start with the new file gives, part 6's
// set-up drawing the same random values again, a new archive taken up, music that does not start
// leaving the music playing, and the quiet time before a watched change is taken.
#include "app/reload.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/music_file.h"
#include "app/overlay.h"
#include "app/part_dispatch.h"
#include "app/scrub.h"
#include "app/show.h"
#include "app/sync_file.h"
#include "app/timeline.h"
#include "app/viewer_controls.h"
#include "base/data_archive.h"
#include "base/frame_timer.h"
#include "image/image.h"
#include "parts/parts.h"
#include "platform/music.h"
#include "tests/support/png_writer.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_writer.h"
#include "tests/support/zip_writer.h"
#include "base/fnv1a.h"

namespace {

namespace fs = std::filesystem;

constexpr int FPS = 10;

uint64_t ScreenDigest() {
  return Fnv1a64(frameBufferState.screenBuffer, size_t(WIDTH) * SCREEN_HEIGHT * sizeof(uint32_t));
}

using testsupport::WriteFile;

// A frame-sized opaque picture of one colour.
std::string SolidPicture(uint8_t r, uint8_t g, uint8_t b) {
  testsupport::PngLayout layout;
  layout.width = WIDTH;
  layout.height = HEIGHT;
  std::string row;
  for (int x = 0; x < WIDTH; ++x) row += {char(r), char(g), char(b)};
  layout.rows.assign(HEIGHT, row);
  return testsupport::WritePng(layout);
}

// The digests of a fixed-step run from a fresh set-up at the given frames.
std::map<int, uint64_t> FreshRunDigests(std::vector<int> frames) {
  std::sort(frames.begin(), frames.end());
  ScrubReset();
  ShutDownShow();
  SetUpShow();
  std::map<int, uint64_t> digests;
  int frame = 0;
  for (int wanted : frames) {
    while (frame < wanted) {
      frameTimer.TickFixed(FPS);
      RunShowFrame();
      ++frame;
    }
    digests[frame] = ScreenDigest();
  }
  return digests;
}

// The working directory moved to a folder for a while.
class InFolder {
 public:
  explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(previous_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path previous_;
};

// The show set up headless in a folder of the test's own, with the content pack linked in and
// single files written beside it.
class ReloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path archive = fs::absolute("do0z.avi");
    if (!fs::exists(archive)) GTEST_SKIP() << "no content pack do0z.avi in the working directory";
    previous_ = fs::current_path();
    fs::create_symlink(archive, folder_ / "do0z.avi");
    fs::current_path(folder_.path);
    OverlayReset();
    SetUpShow();
    ScrubBegin(FPS);
  }
  void TearDown() override {
    if (previous_.empty()) return;
    WatchEnd();
    ScrubReset();
    ShutDownShow();
    SyncReset();
    OverlayReset();
    fs::current_path(previous_);
  }

  // The show's own copy of a file, out of the archive.
  static std::string ArchiveCopy(const char* name) {
    MemChunk chunk = dataArchive.Read(name);
    return std::string(reinterpret_cast<const char*>(chunk.data.get()), size_t(chunk.size));
  }

  std::vector<uint64_t> SeekDigests(const std::vector<float>& moments) {
    std::vector<uint64_t> digests;
    for (float t : moments) {
      EXPECT_TRUE(ScrubSeek(t));
      digests.push_back(ScreenDigest());
    }
    return digests;
  }

  static std::vector<int> FramesOf(const std::vector<float>& moments) {
    std::vector<int> frames;
    for (float t : moments) frames.push_back(ScrubFrameAt(t));
    return frames;
  }

  testsupport::TempFolder folder_;
  fs::path previous_;
};

}  // namespace

TEST(ReloadRules, EveryKindHasOneRule) {
  const FileKind kinds[] = {FileKind::PART_FILE, FileKind::SHARED_FILE, FileKind::ARCHIVE,
                            FileKind::MUSIC,     FileKind::SYNC,        FileKind::OTHER};
  for (FileKind kind : kinds) {
    int rules = 0;
    for (const ReloadRule& rule : RELOAD_RULES) rules += rule.kind == kind;
    EXPECT_EQ(rules, 1) << int(kind);
  }
}

TEST_F(ReloadTest, EachFileIsWhatTheSetUpsReadAndReloadsWhatReadsIt) {
  struct Case {
    const char* name;
    FileKind kind;
    ReloadScope scope;
  } cases[] = {
      {"bk4.png", FileKind::PART_FILE, ReloadScope::PART},        // part 3's background
      {"twirl1.xml", FileKind::PART_FILE, ReloadScope::PART},
      {"chopped.png", FileKind::PART_FILE, ReloadScope::PART},    // part 7's picture
      {"nebula2_3.png", FileKind::SHARED_FILE, ReloadScope::SHOW},  // parts 1, 2 and 4
      {"bk5.png", FileKind::SHARED_FILE, ReloadScope::SHOW},      // parts 3 and 4
      {"do0z.avi", FileKind::ARCHIVE, ReloadScope::SHOW},
      {"qv2.wav", FileKind::MUSIC, ReloadScope::MUSIC},
      {"qv2.ogg", FileKind::MUSIC, ReloadScope::MUSIC},           // the pack's music, or one's own
      {"sync.txt", FileKind::SYNC, ReloadScope::SYNC},
      {"notes.txt", FileKind::OTHER, ReloadScope::NOTHING},
      {"BK4.PNG", FileKind::OTHER, ReloadScope::NOTHING},  // on disk a name is exact
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileKindOf(c.name), c.kind) << c.name;
    EXPECT_EQ(ReloadScopeOf(FileKindOf(c.name)), c.scope) << c.name;
  }
  // What the scene file names is recorded too: every part's set-up read more than its own list.
  EXPECT_GT(partSetUps[2].files.size(), 3u);
  // Only part 6 draws from the random generator at set-up; parts 4 registers three textures.
  for (int part = 1; part <= PART_COUNT; ++part) {
    const PartSetUpRecord& record = partSetUps[part - 1];
    EXPECT_EQ(record.randomAfter != record.randomBefore, part == 6) << part;
  }
  EXPECT_GE(partSetUps[3].textureEnd - partSetUps[3].firstTexture, 3);
}

TEST_F(ReloadTest, ABrokenFileLeavesTheShowAsItWasAndAGoodOneIsTakenUpAtTheSameMoment) {
  ASSERT_TRUE(ScrubSeek(40.0f));  // part 3, its background in view
  const float clock = timeline.showClock;
  const uint64_t before = ScreenDigest();
  const uint32_t* background = part3.background.pixels;

  WriteFile("bk4.png", "not a picture at all");
  testing::internal::CaptureStderr();
  ReloadResult broken = ReloadFiles({"bk4.png"});
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(broken.failed);
  EXPECT_FALSE(broken.reloaded);
  // The loader's own message, not whatever else it printed before.
  EXPECT_EQ(broken.message.rfind("bk4.png: ", 0), 0u) << broken.message;
  EXPECT_NE(said.find("bk4.png"), std::string::npos) << said;
  EXPECT_EQ(overlay.status, broken.message);
  EXPECT_TRUE(overlay.statusIsError);
  EXPECT_EQ(timeline.showClock, clock);
  EXPECT_EQ(ScreenDigest(), before);
  EXPECT_EQ(part3.background.pixels, background);
  ASSERT_TRUE(ScrubSeek(40.0f));
  EXPECT_EQ(ScreenDigest(), before);

  WriteFile("bk4.png", SolidPicture(20, 200, 90));
  ReloadResult good = ReloadFiles({"bk4.png"});
  EXPECT_TRUE(good.reloaded);
  EXPECT_FALSE(good.failed);
  EXPECT_FALSE(overlay.statusIsError);
  EXPECT_EQ(timeline.showClock, clock);
  const uint64_t after = ScreenDigest();
  EXPECT_NE(after, before);

  // Every moment, before the part, in it and after it, is now what a fresh start with the new
  // file gives.
  const std::vector<float> moments = {30.0f, 50.0f, 36.5f, 44.0f, 40.0f};
  const std::vector<uint64_t> seeks = SeekDigests(moments);
  const std::vector<int> frames = FramesOf(moments);
  std::map<int, uint64_t> fresh = FreshRunDigests(frames);
  for (size_t i = 0; i < moments.size(); ++i) {
    EXPECT_EQ(seeks[i], fresh[frames[i]]) << "seek to " << moments[i] << " after the reload";
  }
  EXPECT_EQ(after, fresh[frames[4]]);  // the reload landed on the frame of 40 s
}

TEST_F(ReloadTest, PartSixSetUpAgainDrawsTheSameRandomValuesAndASharedFileSetsUpTheShow) {
  const std::vector<float> moments = {100.0f, 95.5f, 112.0f, 70.0f};
  const std::vector<uint64_t> original = SeekDigests(moments);
  ASSERT_TRUE(ScrubSeek(98.0f));
  const float clock = timeline.showClock;
  // The same bytes on disk: part 6 set up again must give the very same show.
  WriteFile("partikkel.png", ArchiveCopy("partikkel.png"));
  ASSERT_EQ(FileKindOf("partikkel.png"), FileKind::PART_FILE);
  EXPECT_TRUE(ReloadFiles({"partikkel.png"}).reloaded);
  EXPECT_EQ(timeline.showClock, clock);
  EXPECT_EQ(SeekDigests(moments), original);

  WriteFile("nebula2_3.png", ArchiveCopy("nebula2_3.png"));
  ASSERT_TRUE(ScrubSeek(98.0f));
  EXPECT_TRUE(ReloadFiles({"nebula2_3.png", "notes.txt"}).reloaded);
  EXPECT_EQ(timeline.showClock, clock);
  EXPECT_EQ(SeekDigests(moments), original);
}

// A new sync.txt is taken up at the same moment, and every seek afterwards gives what a fresh start
// with it gives; a broken one keeps the sync in use; removing the file brings back the built-in one.
TEST_F(ReloadTest, ASyncFileIsTakenUpAtTheSameMomentAndABrokenOneChangesNothing) {
  const std::vector<float> moments = {24.0f, 26.5f, 40.0f};
  const std::vector<uint64_t> builtIn = SeekDigests(moments);
  ASSERT_TRUE(ScrubSeek(26.0f));
  const float clock = timeline.showClock;

  WriteFile("sync.txt", "parts 0 22.8 34 45.2 56.3 90.5 114.1\ntrack 1 oops\ntrack 2\ntrack 3\ntrack 4\n");
  testing::internal::CaptureStderr();
  ReloadResult broken = ReloadFiles({"sync.txt"});
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(broken.failed);
  EXPECT_FALSE(broken.reloaded);
  EXPECT_NE(broken.message.find("sync.txt:2"), std::string::npos) << broken.message;
  EXPECT_NE(said.find("sync.txt:2"), std::string::npos) << said;
  EXPECT_EQ(timeline.showClock, clock);
  EXPECT_EQ(SeekDigests(moments), builtIn);

  // The second part flashes on every cue of track 1: without them its frames change, part 3's do not.
  WriteFile("sync.txt", "parts 0 22.8 34 45.2 56.3 90.5 114.1\ntrack 1\ntrack 2\ntrack 3\ntrack 4\n");
  ASSERT_TRUE(ScrubSeek(26.0f));
  ReloadResult good = ReloadFiles({"sync.txt"});
  EXPECT_TRUE(good.reloaded) << good.message;
  EXPECT_FALSE(good.failed);
  EXPECT_EQ(timeline.showClock, clock);
  const std::vector<uint64_t> edited = SeekDigests(moments);
  EXPECT_NE(edited[0], builtIn[0]);
  SyncTables tables;
  std::string error;
  ASSERT_TRUE(ReadShowSync(tables, error)) << error;
  ASSERT_TRUE(InstallSync(tables));
  const std::vector<int> frames = FramesOf(moments);
  std::map<int, uint64_t> fresh = FreshRunDigests(frames);
  for (size_t i = 0; i < moments.size(); ++i) EXPECT_EQ(edited[i], fresh[frames[i]]) << moments[i];
  FreshRunDigests({});  // back to the start, for the history to begin there
  ScrubBegin(FPS);

  std::filesystem::remove("sync.txt");
  EXPECT_TRUE(ReloadFiles({"sync.txt"}).reloaded);
  EXPECT_EQ(SeekDigests(moments), builtIn);
}

TEST_F(ReloadTest, AWatchedChangeIsTakenUpOnceItHasBeenQuiet) {
  std::string error;
  ASSERT_TRUE(WatchBegin(error)) << error;
  ASSERT_TRUE(ScrubSeek(40.0f));
  const uint64_t before = ScreenDigest();
  WriteFile("unrelated.txt", "nothing the show reads");
  WriteFile("bk4.png", SolidPicture(200, 30, 30));
  const double now = 1000.0;
  EXPECT_FALSE(WatchPoll(now));
  EXPECT_EQ(reload.pending, (std::vector<std::string>{"unrelated.txt", "bk4.png"}));
  EXPECT_FALSE(WatchPoll(now + RELOAD_QUIET_SECONDS / 2));
  EXPECT_EQ(ScreenDigest(), before);
  EXPECT_TRUE(WatchPoll(now + RELOAD_QUIET_SECONDS * 1.5));
  EXPECT_TRUE(reload.pending.empty());
  EXPECT_NE(ScreenDigest(), before);
  EXPECT_NE(overlay.status.find("bk4.png"), std::string::npos) << overlay.status;
  EXPECT_EQ(overlay.status.find("unrelated"), std::string::npos) << overlay.status;
}

// A new do0z.avi is taken up whether it is renamed in over the old one or written over it in
// place: the archive is opened anew, never read through the handle of the one it replaced.
TEST_F(ReloadTest, ANewArchiveRenamedInOrWrittenOverTheOldOneIsTakenUp) {
  // Every file the set-ups read, as the pack holds it.
  std::vector<testsupport::ZipMember> members;
  for (const PartSetUpRecord& setUp : partSetUps) {
    for (const std::string& name : setUp.files) {
      const bool known = std::any_of(members.begin(), members.end(), [&](const auto& m) { return m.name == name; });
      const std::string bytes = known ? "" : ArchiveCopy(name.c_str());
      if (!bytes.empty()) members.push_back({name, bytes, false});
    }
  }
  ASSERT_TRUE(std::any_of(members.begin(), members.end(), [](const auto& m) { return m.name == "bk4.png"; }));
  struct Step {
    const char* how;
    uint8_t red;  // of part 3's background in the new archive
    bool inPlace;
  } steps[] = {{"renamed in", 20, false}, {"written over in place", 220, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.how);
    ASSERT_TRUE(ScrubSeek(40.0f));  // part 3, its background in view
    const float clock = timeline.showClock;
    const uint64_t before = ScreenDigest();
    for (testsupport::ZipMember& member : members) {
      if (member.name == "bk4.png") member.bytes = SolidPicture(step.red, 200, 90);
    }
    if (step.inPlace) {
      // The archive is the test's own file by now, never the link to the pack.
      ASSERT_FALSE(fs::is_symlink("do0z.avi"));
      testsupport::WriteZip("do0z.avi", members);
    } else {
      testsupport::WriteZip("do0z.avi.new", members);
      fs::rename("do0z.avi.new", "do0z.avi");
    }
    testing::internal::CaptureStderr();
    const ReloadResult result = ReloadFiles({"do0z.avi"});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(result.reloaded) << result.message;
    EXPECT_FALSE(result.failed);
    EXPECT_NE(said.find("reloaded do0z.avi"), std::string::npos) << said;
    EXPECT_EQ(timeline.showClock, clock);
    EXPECT_NE(ScreenDigest(), before);
    ASSERT_NE(part3.background.pixels, nullptr);
    EXPECT_EQ(part3.background.pixels[0] & 0xFFFFFFu, uint32_t(step.red) << 16 | 200u << 8 | 90u);
  }
}

namespace {

pid_t showProcess = 0;

// Part 3's set-up in the next test: it reads one file, and in a trial load's process, finding the
// first version, saves a second one at once.
void SetUpReadingAFileThatChanges() {
  const MemChunk chunk = dataArchive.Read("scene.xml");
  if (getpid() != showProcess && std::string(reinterpret_cast<const char*>(chunk.data.get()), size_t(chunk.size)) == "first") {
    WriteFile("scene.xml", "second");
  }
}

}  // namespace

// A file that changes while its trial load reads it is said to have changed, on standard error as
// on the overlay, and taken up once the watch has seen it quiet; starting to watch is said too.
TEST(ReloadWatch, AFileChangedWhileLoadingIsSaidAndTakenUpOnceQuiet) {
  testsupport::TempFolder folder;
  InFolder in(folder.path);
  struct Restore {
    ~Restore() {
      WatchEnd();
      ReloadReset();
      PartDispatchReset();
      PartsReset();
      OverlayReset();
    }
  } restore;
  OverlayReset();
  ReloadReset();
  showProcess = getpid();
  partDispatch.parts[2].setup = SetUpReadingAFileThatChanges;
  WriteFile("scene.xml", "first");
  SetUpPartRecorded(3);
  ASSERT_EQ(FileKindOf("scene.xml"), FileKind::PART_FILE);

  std::string error;
  testing::internal::CaptureStderr();
  const bool watching = WatchBegin(error);
  std::string said = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(watching) << error;
  EXPECT_NE(said.find("watching"), std::string::npos) << said;

  testing::internal::CaptureStderr();
  const ReloadResult changed = ReloadFiles({"scene.xml"});
  said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(changed.reloaded);
  EXPECT_FALSE(changed.failed);
  EXPECT_NE(changed.message.find("scene.xml changed while loading"), std::string::npos) << changed.message;
  EXPECT_EQ(overlay.status, changed.message);
  EXPECT_NE(said.find(changed.message), std::string::npos) << said;

  // The trial's save is what the watch sees next.
  const double now = 1000.0;
  EXPECT_FALSE(WatchPoll(now));
  EXPECT_EQ(reload.pending, std::vector<std::string>{"scene.xml"});
  testing::internal::CaptureStderr();
  const bool reloaded = WatchPoll(now + RELOAD_QUIET_SECONDS * 1.5);
  said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(reloaded) << overlay.status;
  EXPECT_NE(said.find("reloaded scene.xml"), std::string::npos) << said;
}

// Music that does not start leaves the music that plays as it is: an undecodable qv2.ogg, a qv2.wav
// of no channels. Music that starts takes its place.
TEST(ReloadMusic, MusicThatDoesNotStartLeavesTheMusicPlaying) {
  testsupport::TempFolder folder;
  InFolder in(folder.path);
  testsupport::ScopedEnv audioDriver{"SDL_AUDIODRIVER", "disk"};
  const fs::path output = folder / "music.raw";
  testsupport::ScopedEnv diskFile{"SDL_DISKAUDIOFILE", output.c_str()};
  struct Restore {
    ~Restore() {
      MusicReset();
      OverlayReset();
      DataArchiveReset();
    }
  } restore;
  MusicReset();
  OverlayReset();
  TimelineReset();
  ViewerReset();
  const auto square = [](int16_t amplitude) {
    return testsupport::StereoWav(testsupport::WAV_RATE * 4, [amplitude](int k) {
      return int16_t((k / 32) % 2 == 0 ? amplitude : -amplitude);
    });
  };
  const std::vector<uint8_t> loud = square(12000);
  WriteFile("qv2.ogg", loud);
  DataArchiveReset();
  ASSERT_EQ(MusicStart(ReadMusicFile()), 1);
  MusicPlay();
  ASSERT_GE(MusicPosition(), 0.0) << "no music plays on the disk audio driver";

  std::vector<uint8_t> noChannels = loud;
  noChannels[22] = 0;
  noChannels[23] = 0;
  std::string notSound;
  for (int i = 0; i < 40; ++i) notSound += "<scene>this is not a sound file at all</scene>\n";
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"qv2.ogg", notSound},
      {"qv2.wav", std::string(reinterpret_cast<const char*>(noChannels.data()), noChannels.size())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(c.name, c.bytes);
    testing::internal::CaptureStderr();
    const ReloadResult result = ReloadFiles({c.name});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(result.failed);
    EXPECT_FALSE(result.reloaded);
    EXPECT_EQ(result.message.rfind(std::string(c.name) + ": ", 0), 0u) << result.message;
    EXPECT_TRUE(overlay.statusIsError);
    EXPECT_NE(said.find(c.name), std::string::npos) << said;
    EXPECT_EQ(said.find("reloaded"), std::string::npos) << said;
    EXPECT_GE(MusicPosition(), 0.0) << "the music stopped";
  }
  fs::remove("qv2.wav");
  WriteFile("qv2.ogg", loud);

  // The new music in place: what the device plays from now on is its quieter square wave.
  const std::vector<uint8_t> quiet = square(3000);
  WriteFile("qv2.wav", std::string(reinterpret_cast<const char*>(quiet.data()), quiet.size()));
  const ReloadResult result = ReloadFiles({"qv2.wav"});
  EXPECT_TRUE(result.reloaded) << result.message;
  EXPECT_FALSE(result.failed);
  EXPECT_GE(MusicPosition(), 0.0);
  const size_t from = testsupport::ReadBytes(output).size();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  MusicStop();
  const std::vector<uint8_t> bytes = testsupport::ReadBytes(output);
  int loudest = 0;
  // Past what the device had mixed before the change.
  for (size_t at = from + 16384; at + 1 < bytes.size(); at += 2) {
    loudest = std::max(loudest, std::abs(int(int16_t(uint16_t(bytes[at] | bytes[at + 1] << 8)))));
  }
  EXPECT_NEAR(loudest, 3000, 10);
}
