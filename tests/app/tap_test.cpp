// Tapping: the taps' quantised time, the session's keys, the merge into the sync, and a whole
// session driven by key presses at known times that writes the expected sync file.
#include "app/tap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/recorder.h"
#include "app/sync_file.h"
#include "app/viewer_controls.h"
#include "base/fatal.h"
#include "tests/app/recording_parts.h"
#include "tests/support/temp_folder.h"

namespace {

double fakeMusicTime = 0.0;
double FakeMusicClock() { return fakeMusicTime; }

struct TapSessionAfterwards {
  ~TapSessionAfterwards() {
    TapReset();
    ViewerReset();
  }
};

SyncTables ReadSyncFile(const std::string& path) {
  const std::vector<uint8_t> bytes = testsupport::ReadBytes(path);
  SyncTables tables;
  std::string error;
  EXPECT_TRUE(LoadSyncFile(bytes, path, tables, error)) << error;
  return tables;
}

}  // namespace

TEST(Tap, TimesAreQuantisedToTheNearestThousandthAsTheFileReadsThem) {
  struct Case {
    double seconds;
    float expected;
  };
  const Case cases[] = {
      {0.0, 0.0f},        {-0.5, 0.0f},        {std::nan(""), 0.0f},  {0.0004, 0.0f},
      {0.0006, 0.001f},   {23.2, 23.2f},       {23.2004, 23.2f},      {23.2006, 23.201f},
      {61.23449, 61.234f}, {61.2345001, 61.235f}, {119.9996, 120.0f}, {1e12, 1e9f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::bit_cast<uint32_t>(QuantiseTapTime(c.seconds)), std::bit_cast<uint32_t>(c.expected))
        << c.seconds << " gave " << QuantiseTapTime(c.seconds);
  }
}

TEST(Tap, SpaceAndTheNumberKeysTapOtherKeysStayTheViewers) {
  TapSessionAfterwards cleanup;
  ViewerReset();
  TapBegin(2, 10.0f);
  tapping.clock = FakeMusicClock;
  struct Press {
    Key key;
    double musicTime;
  };
  const Press presses[] = {
      {Key::SPACE, 9.9994},   // before the start moment: a key of the catch-up, not kept
      {Key::SPACE, 10.0004},  // quantises to the start moment itself
      {Key::DIGIT_1, 11.25},  {Key::SPACE, 12.3456}, {Key::DIGIT_4, 13.0}, {Key::DIGIT_2, 14.5},
      {Key::F12, 15.0},       {Key::RETURN, 15.5},
  };
  for (const Press& press : presses) {
    fakeMusicTime = press.musicTime;
    TapHandleKey(press.key, 0);
  }
  EXPECT_EQ(tapping.taps[0], std::vector<float>{11.25f});
  EXPECT_EQ(tapping.taps[1], (std::vector<float>{10.0f, 12.346f, 14.5f}));
  EXPECT_TRUE(tapping.taps[2].empty());
  EXPECT_EQ(tapping.taps[3], std::vector<float>{13.0f});
  // Space taps instead of pausing; the viewer's other keys still work.
  EXPECT_FALSE(viewer.paused);
  EXPECT_TRUE(viewer.screenshotRequested);
  EXPECT_FALSE(viewer.quitRequested);
  TapHandleKey(Key::Q, 0);
  EXPECT_TRUE(viewer.quitRequested);
}

TEST(Tap, WithoutAnAudioDeviceTheTapsTakeTheShowClock) {
  TapSessionAfterwards cleanup;
  TimelineReset();
  timeline.showClock = 42.4242f;
  EXPECT_EQ(TapClock(), double(42.4242f));
  TapBegin(1, 0.0f);
  TapHandleKey(Key::SPACE, KEY_MOD_SHIFT);
  EXPECT_EQ(tapping.taps[0], std::vector<float>{42.424f});
  TimelineReset();
}

TEST(Tap, TapsReplaceTheCuesOfTheSpanListenedTo) {
  SyncTables before = BuiltInSync();
  before.cueTimes[0] = {1.0f, 5.0f, 3.0f, 9.0f, 2.0f, 12.0f};  // out of order, as stored
  before.cueTimes[2] = {4.0f, 6.0f};
  struct Case {
    const char* what;
    std::vector<float> taps[CUE_TRACK_COUNT];
    float from, to;
    std::vector<float> track1, track3;
  };
  const std::vector<float> none;
  const Case cases[] = {
      {"a span in the middle keeps the cues before and after it, in stored order",
       {{4.0f, 7.5f}, none, none, none}, 3.0f, 9.0f, {1.0f, 2.0f, 4.0f, 7.5f, 12.0f}, {4.0f, 6.0f}},
      {"the whole show", {{0.5f}, none, none, none}, 0.0f, std::numeric_limits<float>::max(), {0.5f}, {4.0f, 6.0f}},
      {"a span with no cues in it", {{10.5f}, none, none, none}, 10.0f, 11.0f,
       {1.0f, 5.0f, 3.0f, 9.0f, 2.0f, 10.5f, 12.0f}, {4.0f, 6.0f}},
      {"two tracks at once; a track without taps is kept whole", {{6.0f}, none, {5.0f}, none}, 4.5f, 6.5f,
       {1.0f, 3.0f, 2.0f, 6.0f, 9.0f, 12.0f}, {4.0f, 5.0f}},
      {"no taps change nothing", {none, none, none, none}, 0.0f, 100.0f, before.cueTimes[0], before.cueTimes[2]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SyncTables after = MergeTaps(before, c.taps, c.from, c.to);
    EXPECT_EQ(after.cueTimes[0], c.track1);
    EXPECT_EQ(after.cueTimes[2], c.track3);
    EXPECT_EQ(after.cueTimes[1], before.cueTimes[1]);
    EXPECT_EQ(after.cueTimes[3], before.cueTimes[3]);
    for (int k = 0; k < PART_COUNT; ++k) EXPECT_EQ(after.partStartTimes[k], before.partStartTimes[k]);
  }
}

// A whole session, headless at 10 frames a second without audio: the keys are pressed on frames
// whose show clock (the taps' time without an audio device) is known, and the show is stopped at
// 6 s as Escape would.
TEST(Tap, ASessionWritesItsTapsIntoTheSyncFile) {
  TapSessionAfterwards cleanup;
  RecordingParts parts;
  testsupport::TempFolder folder;
  const std::string path = folder / "sync.txt";
  std::string error;
  ASSERT_TRUE(WriteTextFile(path, "an older file, replaced whole\n", false, error)) << error;

  ShowConfig config = HeadlessShowConfig(10);
  config.onFrame = [](int frame, float, const uint32_t*) {
    if (frame == 12 || frame == 25 || frame == 40) TapHandleKey(Key::SPACE, 0);  // 1.3 s, 2.6 s, 4.1 s
    if (frame == 30) TapHandleKey(Key::DIGIT_3, 0);                              // 3.1 s
    return frame < 59;                                                            // stops at 6.0 s
  };
  testing::internal::CaptureStderr();
  const int code = RunTapSession(config, 2, BuiltInSync(), path);
  const std::string messages = testing::internal::GetCapturedStderr();
  ASSERT_EQ(code, EXIT_NORMAL) << messages;

  SyncTables expected = BuiltInSync();
  // Track 2's cues up to 6 s (1.7, 3.1, 4.5, 5.9) give way to the taps; from 7.3 on they stay.
  expected.cueTimes[1].erase(expected.cueTimes[1].begin(), expected.cueTimes[1].begin() + 4);
  expected.cueTimes[1].insert(expected.cueTimes[1].begin(), {1.3f, 2.6f, 4.1f});
  // Track 3 had nothing before 12.4.
  expected.cueTimes[2].insert(expected.cueTimes[2].begin(), 3.1f);
  EXPECT_TRUE(ReadSyncFile(path) == expected);
  EXPECT_NE(messages.find("track 2: 3 tap(s) from 1.300 s to 4.100 s in place of 4 cue(s)"), std::string::npos)
      << messages;
  EXPECT_NE(messages.find("track 3: 1 tap(s) from 3.100 s to 3.100 s in place of 0 cue(s)"), std::string::npos);
  EXPECT_NE(messages.find("wrote " + path), std::string::npos);
  EXPECT_EQ(tapping.track, 0);  // the session is over
}

TEST(Tap, NoTapsLeaveTheFileAloneAndAFailedWriteIsAnError) {
  TapSessionAfterwards cleanup;
  RecordingParts parts;
  testsupport::TempFolder folder;
  ShowConfig config = HeadlessShowConfig(10);
  config.onFrame = [](int frame, float, const uint32_t*) { return frame < 5; };
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunTapSession(config, 1, BuiltInSync(), folder / "sync.txt"), EXIT_NORMAL);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no taps"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder / "sync.txt"));

  config.onFrame = [](int frame, float, const uint32_t*) {
    TapHandleKey(Key::SPACE, 0);
    return frame < 5;
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunTapSession(config, 1, BuiltInSync(), folder / "missing/sync.txt"), EXIT_RECORD_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("the taps are not saved"), std::string::npos);
}

// Taps the sync file cannot take (a track already at its cue limit, or a file that cannot be
// written) are never thrown away: they go to a new file beside it, named on standard error with
// the reason, and no existing file is replaced on the way.
TEST(Tap, TapsTheSyncFileCannotTakeAreSavedInANewFileBesideIt) {
  TapSessionAfterwards cleanup;
  RecordingParts parts;
  testsupport::TempFolder folder;
  SyncTables full = BuiltInSync();
  full.cueTimes[0].clear();
  for (int i = 0; i < MAX_TRACK_CUES; ++i) full.cueTimes[0].push_back(50.0f + float(i) * 0.005f);
  const std::string fullText = WriteSyncText(full);
  struct Case {
    const char* what;
    std::string sync;         // the sync file's name in the folder
    bool makeFolderReadOnly;  // the sync file cannot be replaced
  } cases[] = {{"a track at its limit", "sync.txt", false},
               {"a folder that cannot be written", "locked/sync.txt", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path path = folder / c.sync;
    std::filesystem::create_directories(path.parent_path());
    testsupport::WriteFile(path, fullText);
    // An earlier session's taps file is kept: the new one takes the next number.
    testsupport::WriteFile(path.parent_path() / "sync.taps-1.txt", "earlier taps\n");
    if (c.makeFolderReadOnly) {
      if (::geteuid() == 0) continue;  // root writes anywhere
      std::filesystem::permissions(path.parent_path(), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::remove);
    }
    ShowConfig config = HeadlessShowConfig(10);
    config.onFrame = [](int frame, float, const uint32_t*) {
      if (frame == 12 || frame == 25 || frame == 40) TapHandleKey(Key::SPACE, 0);  // 1.3 s, 2.6 s, 4.1 s
      return frame < 59;
    };
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int code = RunTapSession(config, 1, full, path.string());
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string messages = testing::internal::GetCapturedStderr();
    std::filesystem::permissions(path.parent_path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(code, EXIT_RECORD_FAILED) << messages;
    const std::vector<uint8_t> kept = testsupport::ReadBytes(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), fullText);
    const std::vector<uint8_t> earlier = testsupport::ReadBytes(path.parent_path() / "sync.taps-1.txt");
    EXPECT_EQ(std::string(earlier.begin(), earlier.end()), "earlier taps\n");
    std::string saved;
    if (c.makeFolderReadOnly) {
      // Nowhere beside it to write: the taps are on standard output.
      EXPECT_NE(messages.find("no file for the taps"), std::string::npos) << messages;
      saved = out;
    } else {
      const std::filesystem::path tapsPath = path.parent_path() / "sync.taps-2.txt";
      EXPECT_NE(messages.find("the taps are saved in " + tapsPath.string()), std::string::npos) << messages;
      EXPECT_NE(messages.find("more than " + std::to_string(MAX_TRACK_CUES) + " cues"), std::string::npos)
          << messages;
      const std::vector<uint8_t> bytes = testsupport::ReadBytes(tapsPath);
      saved.assign(bytes.begin(), bytes.end());
    }
    EXPECT_NE(saved.find("track 1\n1.300 2.600 4.100\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("track 2"), std::string::npos) << saved;
  }
}
