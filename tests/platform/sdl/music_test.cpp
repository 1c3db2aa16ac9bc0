// Tests of music playback through SDL's disk audio driver: paused start, unpause, failed starts.
#include "platform/music.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/content/content_archive.h"
#include "tests/support/chunks.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/time_limit.h"
#include "tests/support/wav_writer.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ChunkFromBytes;
using testsupport::ReadBytes;
using testsupport::ScopedEnv;
using testsupport::StereoWav;
using testsupport::TempFolder;

constexpr int RATE = testsupport::WAV_RATE;
constexpr int AMPLITUDE = 12000;
constexpr int HALF_PERIOD = 32;  // frames of +AMPLITUDE, then as many of -AMPLITUDE

// A stereo 16-bit WAV file holding a square wave that starts on its positive half.
std::vector<uint8_t> SquareWav(int frames) {
  return StereoWav(frames, [](int k) { return int16_t((k / HALF_PERIOD) % 2 == 0 ? AMPLITUDE : -AMPLITUDE); });
}

// The samples the disk driver wrote so far, both channels interleaved.
std::vector<int16_t> ReadSamples(const fs::path& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  std::vector<int16_t> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Sends the audio of every test to a raw file through SDL's disk driver.
class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override { MusicReset(); }
  void TearDown() override { MusicReset(); }
  void UseDriver(const char* driver) { audioDriver.Set(driver); }

  TempFolder folder;
  const fs::path output = folder.path / "music.raw";
  ScopedEnv audioDriver{"SDL_AUDIODRIVER", "disk"};
  ScopedEnv diskFile{"SDL_DISKAUDIOFILE", output.c_str()};
};

TEST_F(MusicTest, StartsPausedAndPlaysFromTheFirstSampleAfterMusicPlay) {
  ASSERT_EQ(MusicStart(ChunkFromBytes(SquareWav(RATE / 2), "qv2.wav")), 1);
  EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  Wait(250);
  const size_t pausedSamples = ReadSamples(output).size();
  EXPECT_EQ(MusicSeek(0.0), 0);  // seeking a paused track is possible and keeps it paused
  MusicPlay();
  Wait(300);
  MusicStop();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

  const std::vector<int16_t> samples = ReadSamples(output);
  size_t first = 0;
  while (first < samples.size() && samples[first] == 0) ++first;
  ASSERT_LT(first, samples.size()) << "the track never sounded";
  // The device ran while paused, and all it wrote then was silence.
  EXPECT_GT(pausedSamples, 0u);
  EXPECT_GE(first, pausedSamples);
  // The track begins at its first frame: one positive half period, then a negative one.
  ASSERT_GE(samples.size(), first + 4 * HALF_PERIOD);
  for (int k = 0; k < 2 * HALF_PERIOD; ++k) {
    const int expected = k < HALF_PERIOD ? AMPLITUDE : -AMPLITUDE;
    ASSERT_NEAR(samples[first + 2 * k], expected, 2) << "frame " << k;
    ASSERT_NEAR(samples[first + 2 * k + 1], expected, 2) << "frame " << k;
  }
}

TEST_F(MusicTest, ViewerPauseHoldsTheTrackAndResumeGoesOn) {
  ASSERT_EQ(MusicStart(ChunkFromBytes(SquareWav(RATE * 2), "qv2.wav")), 1);
  // A pause taken before the show goes live keeps MusicPlay silent.
  MusicPause();
  MusicPlay();
  Wait(250);
  const size_t heldSamples = ReadSamples(output).size();
  MusicResume();
  Wait(200);
  MusicPause();
  Wait(100);  // what the device had already mixed drains
  const size_t pauseFrom = ReadSamples(output).size();
  Wait(250);
  const size_t pauseTo = ReadSamples(output).size();
  MusicResume();
  Wait(200);
  MusicStop();

  const std::vector<int16_t> samples = ReadSamples(output);
  size_t first = 0;
  while (first < samples.size() && samples[first] == 0) ++first;
  ASSERT_LT(first, samples.size()) << "the track never sounded";
  EXPECT_GE(first, heldSamples);
  ASSERT_GE(samples.size(), first + 2 * HALF_PERIOD);
  EXPECT_NEAR(samples[first], AMPLITUDE, 2);  // from its first frame
  ASSERT_GT(pauseTo, pauseFrom + 1000);
  for (size_t i = pauseFrom; i < pauseTo; ++i) ASSERT_EQ(samples[i], 0) << "sample " << i << " during the pause";
  // Sound again after the pause.
  EXPECT_TRUE(std::any_of(samples.begin() + long(pauseTo), samples.end(), [](int16_t s) { return s != 0; }));
}

TEST_F(MusicTest, PositionFollowsPlaybackAndIsMinusOneWithoutADevice) {
  EXPECT_EQ(MusicPosition(), -1.0);  // nothing started
  ASSERT_EQ(MusicStart(ChunkFromBytes(SquareWav(RATE * 4), "qv2.wav")), 1);
  EXPECT_EQ(MusicPosition(), 0.0);  // started paused at the beginning
  Wait(150);
  EXPECT_EQ(MusicPosition(), 0.0);
  MusicPlay();
  Wait(400);
  const double played = MusicPosition();
  // The position runs ahead of what was heard by no more than the device's buffers.
  EXPECT_GT(played, 0.1);
  EXPECT_LT(played, 1.5);
  MusicPause();
  const double held = MusicPosition();
  Wait(200);
  EXPECT_EQ(MusicPosition(), held);  // a paused track keeps its place
  ASSERT_EQ(MusicSeek(2.0), 0);
  EXPECT_NEAR(MusicPosition(), 2.0, 0.05);
  MusicStop();
  EXPECT_EQ(MusicPosition(), -1.0);

  MusicSetAudioEnabled(false);  // the chunk is kept but no device plays it
  ASSERT_EQ(MusicStart(ChunkFromBytes(SquareWav(RATE), "qv2.wav")), 1);
  MusicPlay();
  EXPECT_EQ(MusicPosition(), -1.0);
  MusicStop();
}

TEST_F(MusicTest, EmptyChunkStaysSilentWithoutTouchingTheLibrary) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(MusicStart(MemChunk{}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  MusicPlay();
  EXPECT_EQ(MusicSeek(1.0), -1);
  MusicStop();
}

TEST_F(MusicTest, UndecodableChunkReportsTheErrorAndRunsSilent) {
  const std::string text = "<scene>this is not a sound file at all</scene>\r\n";
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 40; ++i) bytes.insert(bytes.end(), text.begin(), text.end());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(MusicStart(ChunkFromBytes(bytes, "qv2.wav")), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  // The file is named (the disk driver adds lines of its own).
  EXPECT_NE(err.find("qv2.wav: the music cannot be played: the show runs silent\n"), std::string::npos) << err;
  ASSERT_EQ(out.rfind("Error in music!\n", 0), 0u) << out;
  EXPECT_GT(out.size(), std::strlen("Error in music!\n") + 1);  // the library's reason follows
  EXPECT_EQ(out.back(), '\n');
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);  // the library is closed again
  MusicPlay();
  EXPECT_EQ(MusicSeek(1.0), -1);
  MusicStop();
  for (int16_t s : ReadSamples(output)) ASSERT_EQ(s, 0);
}

// A WAV file declaring 0 or 256 channels (256 wraps to 0 in the mixer's 8-bit field) crashed the
// program with a division by zero inside the sound library; 257 wraps to 1 and only sounds wrong.
TEST_F(MusicTest, WavWithAnUnusableChannelCountIsRefusedAndRunsSilent) {
  for (uint16_t channels : {0, 256, 65535}) {
    SCOPED_TRACE(channels);
    std::vector<uint8_t> bytes = SquareWav(1000);
    bytes[22] = uint8_t(channels);
    bytes[23] = uint8_t(channels >> 8);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(MusicStart(ChunkFromBytes(bytes, "qv2.wav")), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "Error in music!\nWAV file with an unusable channel count\n");
    EXPECT_EQ(MusicSeek(1.0), -1);
    MusicStop();
  }
}

TEST_F(MusicTest, NoAudioDeviceMeansOneLineOnStandardErrorAndSilence) {
  UseDriver("no-such-audio-driver");
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(MusicStart(ChunkFromBytes(SquareWav(1000), "qv2.wav")), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "");
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  MusicPlay();
  EXPECT_EQ(MusicSeek(0.5), -1);
  MusicStop();
}

// The probe takes MusicStart's steps on a silent device of its own: it answers as the show would,
// leaves the audio subsystem as it found it and sends nothing to the configured driver.
TEST_F(MusicTest, ProbeAnswersWhetherTheShowWouldPlayTheTrack) {
  std::vector<uint8_t> noChannels = SquareWav(1000);
  noChannels[22] = 0;
  const std::string text = "<scene>this is not a sound file at all</scene>\r\n";
  std::vector<uint8_t> notSound;
  for (int i = 0; i < 40; ++i) notSound.insert(notSound.end(), text.begin(), text.end());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool plays;
    const char* reasonPart;
  } cases[] = {
      {"a WAV file", SquareWav(RATE), true, ""},
      {"no channels", noChannels, false, "WAV file with an unusable channel count"},
      {"not sound", notSound, false, ""},
      {"nothing", {}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string reason = MusicProbe(c.bytes);
    EXPECT_EQ(reason.empty(), c.plays) << reason;
    EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }
  EXPECT_FALSE(fs::exists(output)) << "the probe opened the configured audio driver";
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_AUDIODRIVER), "disk");
}

// Music over the size limit is refused before anything decodes it, by the probe and by the start,
// which names the file; Ogg pages followed by zeros up to the limit are probed and started at once
// (the decoder, given the zeros, would take minutes). Each case runs in a child process with a
// time limit, so that a decoder that crawls fails the test instead of stalling it.
TEST_F(MusicTest, LongMusicIsBoundedBeforeTheDecoderSeesIt) {
  const std::vector<uint8_t>& track = content_test::Pack().at("qv2.ogg");
  struct Case {
    const char* what;
    size_t size;  // the track followed by zeros up to this size
    bool plays;
  } cases[] = {
      {"zeros after the track up to the limit", size_t(MUSIC_FILE_MAX_SIZE), true},
      {"one byte more", size_t(MUSIC_FILE_MAX_SIZE) + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = track;
    bytes.resize(c.size, 0);
    const testsupport::ChildOutcome outcome = testsupport::RunWithin(120, [&] {
      const std::string reason = MusicProbe(bytes);
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      MusicStart(ChunkFromBytes(bytes, "qv2.ogg"));
      const std::string out = testing::internal::GetCapturedStdout();
      const std::string err = testing::internal::GetCapturedStderr();
      const double position = MusicPosition();
      MusicStop();
      const bool ok = c.plays ? reason.empty() && out.empty() && position >= 0.0
                              : reason == MUSIC_TOO_LARGE && out == std::string("Error in music!\n") + MUSIC_TOO_LARGE + "\n" &&
                                    err.find("qv2.ogg: the music cannot be played") != std::string::npos;
      if (!ok) std::fprintf(stderr, "probe: '%s'\nstart: '%s' '%s'\n", reason.c_str(), out.c_str(), err.c_str());
      return ok;
    });
    EXPECT_EQ(outcome, testsupport::ChildOutcome::PASSED) << testsupport::OutcomeName(outcome);
  }
}

// Ending the program while the track plays (a fatal data error's exit) must stop the mixer's
// thread before the track's bytes are freed; the sanitizer build sees the thread read freed bytes
// otherwise. Repeated, since the thread reads only once per buffer.
TEST_F(MusicTest, ExitWhileTheTrackPlaysStopsTheMixerBeforeFreeingTheBytes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int run = 0; run < 5; ++run) {
    EXPECT_EXIT(
        {
          diskFile.Set("/dev/null");
          MusicStart(ChunkFromBytes(SquareWav(RATE * 4), "qv2.wav"));
          MusicPlay();
          Wait(60);
          std::exit(3);
        },
        testing::ExitedWithCode(3), "")
        << "run " << run;
  }
}

TEST_F(MusicTest, DisabledAudioNeverOpensTheDevice) {
  MusicSetAudioEnabled(false);
  EXPECT_EQ(MusicStart(ChunkFromBytes(SquareWav(1000), "qv2.wav")), 1);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  MusicPlay();
  MusicStop();
  EXPECT_FALSE(fs::exists(output));
}

}  // namespace
