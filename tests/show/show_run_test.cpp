// Plays the whole show headless at a fixed step of 1/60 s with the content pack and checks, part by
// part, the timers, flags and pictures the parts are built around.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "image/image.h"
#include "parts/part_common.h"
#include "parts/parts.h"
#include "app/part_dispatch.h"
#include "app/show.h"
#include "app/timeline.h"
#include "tests/show/frame_statistics.h"

namespace {

constexpr double FPS = 60.0;
const float STEP = float(1.0 / FPS);

// What one frame left behind, recorded after the part drew it.
struct FrameRecord {
  float showClock = 0;
  int part = 0;
  int part1InvertOn = 0;
  float part1InvertT = 0;
  float part1Push = 0;
  int part2Raised = 0;
  int part2CueCount = 0;
  float part2FlashT = 0;
  bool allWhite = false;
  float part3SmearT = 0;
  float part4FlashT = 0;
  float part5CameraTime = 0;
  int part5Cues = 0;  // cues delivered to part 5 so far
  bool spritesAtSetUp = false;  // every sprite still where the set-up put it
  float lowestSpriteY = 0;
  uint64_t digest = 0;
  FrameStatistics stats;
};

struct Trace {
  std::vector<FrameRecord> frames;
  int exitCode = -1;
  int cueCalls[PART_COUNT][CUE_TRACK_COUNT] = {};
  std::vector<Sprite> setUpSprites;
  // For each logo a pixel where it is opaque and the other transparent, and its colour there as
  // blended into the frame.
  int logoX[2] = {-1, -1}, logoY[2] = {-1, -1};
  uint32_t logoPixel[2] = {};
  bool logo1Shown = true, logo2Shown = true;
  float part5FramesTime = 0;  // scene frames the camera's own clock gained by updates
};
Trace trace;

PartDispatch original;

// Counts every cue a track delivers to a part, whether or not the part has a handler for it.
template <int P, int T>
void CountingCue() {
  ++trace.cueCalls[P][T];
  if (original.parts[P].cue[T] != nullptr) original.parts[P].cue[T]();
}

template <int P, int... T>
void InstallCounters(std::integer_sequence<int, T...>) {
  ((partDispatch.parts[P].cue[T] = &CountingCue<P, T>), ...);
}

template <int... P>
void InstallAllCounters(std::integer_sequence<int, P...>) {
  (InstallCounters<P>(std::make_integer_sequence<int, CUE_TRACK_COUNT>{}), ...);
}

uint64_t Fnv1a(const uint32_t* pixels, size_t count) {
  uint64_t hash = 1469598103934665603ull;
  const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
  for (size_t i = 0; i < count * 4; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

uint32_t Darkened(uint32_t argb) {  // a colour alpha-blitted at alpha 255: (v * 255) >> 8
  uint32_t out = argb & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) out |= ((((argb >> shift) & 0xFF) * 255) >> 8) << shift;
  return out;
}

void FindLogoPixels() {
  const Image* logos[2] = {&part1.logo1, &part1.logo2};
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < WIDTH * HEIGHT && trace.logoX[k] < 0; ++i) {
      if (logos[k]->pixels[i] >> 24 == 255 && logos[1 - k]->pixels[i] >> 24 == 0) {
        trace.logoX[k] = i % WIDTH;
        trace.logoY[k] = i / WIDTH;
        trace.logoPixel[k] = Darkened(logos[k]->pixels[i]);
      }
    }
  }
}

bool Record(int frame, float showClock, const uint32_t* screen) {
  if (frame == 0) {
    trace.setUpSprites.assign(part6.sprites, part6.sprites + PART6_SPRITES);
    FindLogoPixels();
  }
  FrameRecord r;
  r.showClock = showClock;
  r.part = timeline.currentPart;
  r.part1InvertOn = part1.invertOn;
  r.part1InvertT = part1.invertT;
  r.part1Push = part1.push;
  r.part2Raised = part2.raised;
  r.part2CueCount = part2.cueCount;
  r.part2FlashT = part2.flashT;
  r.part3SmearT = part3.smearT;
  r.part4FlashT = part4.flashT;
  r.part5CameraTime = part5.scene.camera->localTime;
  for (int track = 0; track < CUE_TRACK_COUNT; ++track) r.part5Cues += trace.cueCalls[4][track];
  const uint32_t* frameStart = screen + WIDTH * (SCREEN_HEIGHT - HEIGHT) / 2;
  r.allWhite = true;
  for (int i = 0; i < WIDTH * HEIGHT && r.allWhite; ++i) r.allWhite = frameStart[i] == 0xFFFFFFFFu;
  r.spritesAtSetUp = true;
  r.lowestSpriteY = 1e9f;
  for (int i = 0; i < PART6_SPRITES; ++i) {
    const Sprite& s = part6.sprites[i];
    const Sprite& s0 = trace.setUpSprites[i];
    if (s.position[0] != s0.position[0] || s.position[1] != s0.position[1] ||
        s.position[2] != s0.position[2]) {
      r.spritesAtSetUp = false;
    }
    r.lowestSpriteY = std::min(r.lowestSpriteY, s.position[1]);
  }
  if (r.part == 1 && part1.clock < 12.0f) {
    int k = part1.clock < 4.0f ? 0 : 1;
    if (trace.logoX[k] >= 0) {
      uint32_t pixel = frameStart[trace.logoY[k] * WIDTH + trace.logoX[k]];
      if ((pixel & 0xFFFFFF) != (trace.logoPixel[k] & 0xFFFFFF)) {
        (k == 0 ? trace.logo1Shown : trace.logo2Shown) = false;
      }
    }
  }
  if (r.part == 5) trace.part5FramesTime += part5.scene.frameDelta * part5.scene.fps;
  r.digest = Fnv1a(frameStart, size_t(WIDTH) * HEIGHT);
  r.stats = MeasureFrame(frameStart, WIDTH, HEIGHT);
  trace.frames.push_back(r);
  return true;
}

class ShowRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::filesystem::exists("do0z.avi")) return;
    PartDispatchReset();
    original = partDispatch;
    InstallAllCounters(std::make_integer_sequence<int, PART_COUNT>{});
    ShowConfig config;
    config.present = false;
    config.audio = false;
    config.clock = ShowClockSource::FIXED_STEP;
    config.fps = FPS;
    config.onFrame = Record;
    trace.exitCode = RunShow(config);
    PartDispatchReset();
  }

  void SetUp() override {
    if (trace.frames.empty()) GTEST_SKIP() << "no content pack do0z.avi in the working directory";
  }

  // The frames of one part, in order.
  static std::vector<FrameRecord> Part(int part) {
    std::vector<FrameRecord> out;
    for (const FrameRecord& r : trace.frames) {
      if (r.part == part) out.push_back(r);
    }
    return out;
  }
};

TEST_F(ShowRun, PlaysToTheEndThroughAllSevenParts) {
  EXPECT_EQ(trace.exitCode, 0);
  ASSERT_FALSE(trace.frames.empty());
  EXPECT_LE(trace.frames.back().showClock, 120.0f);
  EXPECT_GT(trace.frames.back().showClock, 120.0f - 2 * STEP);
  for (int part = 1; part <= 7; ++part) EXPECT_FALSE(Part(part).empty()) << "part " << part;
}

TEST_F(ShowRun, Part1OpensInvertedAndSwitchesTheFadeOffPastOneSecond) {
  std::vector<FrameRecord> frames = Part(1);
  EXPECT_EQ(frames[0].part1InvertOn, 1);
  EXPECT_FLOAT_EQ(frames[0].part1InvertT, STEP);
  // The fade runs until the first frame whose timer is past 1 s, and stops there.
  size_t off = 0;
  while (off < frames.size() && frames[off].part1InvertOn) ++off;
  ASSERT_LT(off, frames.size());
  EXPECT_GT(frames[off].part1InvertT, 1.0f);
  EXPECT_LE(frames[off].part1InvertT - STEP, 1.0f);
  // Every bar of track 2 (1.7 s, 3.1 s, ...) restarts it: the frame of the cue shows invertT = one step.
  int restarts = 0;
  for (size_t i = 1; i < frames.size(); ++i) {
    if (frames[i].part1InvertOn && !frames[i - 1].part1InvertOn) {
      ++restarts;
      EXPECT_FLOAT_EQ(frames[i].part1InvertT, STEP) << "at " << frames[i].showClock;
    }
  }
  EXPECT_EQ(restarts, 16);
}

TEST_F(ShowRun, Part1PushGrowsByTenPerBeatTo101AndTheLogosShowInTurn) {
  std::vector<FrameRecord> frames = Part(1);
  EXPECT_FLOAT_EQ(frames.front().part1Push, 1.0f);
  EXPECT_FLOAT_EQ(frames.back().part1Push, 101.0f);
  for (const FrameRecord& r : frames) {
    if (r.showClock < 12.4f) {
      EXPECT_FLOAT_EQ(r.part1Push, 1.0f);
    }
  }
  ASSERT_GE(trace.logoX[0], 0) << "logo 1 is nowhere opaque where logo 2 is transparent";
  ASSERT_GE(trace.logoX[1], 0) << "logo 2 is nowhere opaque where logo 1 is transparent";
  EXPECT_TRUE(trace.logo1Shown);
  EXPECT_TRUE(trace.logo2Shown);
}

TEST_F(ShowRun, Part2RaisesAndLowersOnItsFirstFourCuesAndFlashesWhite) {
  std::vector<FrameRecord> frames = Part(2);
  // raised after 1, 3 cues; lowered after 2, 4; unchanged from the fifth on.
  for (const FrameRecord& r : frames) {
    int expected = r.part2CueCount == 1 || r.part2CueCount == 3 ? 1 : 0;
    EXPECT_EQ(r.part2Raised, expected) << "after " << r.part2CueCount << " cues";
  }
  EXPECT_EQ(frames.back().part2CueCount, 31);  // thirty beats of track 1 and one of track 2
  int white = 0;
  for (const FrameRecord& r : frames) {
    EXPECT_EQ(r.allWhite, r.part2FlashT < 0.15f) << "at " << r.showClock << " flashT " << r.part2FlashT;
    white += r.allWhite;
  }
  EXPECT_GT(white, 30 * 8);  // every beat gives about nine white frames at 60 frames per second
}

TEST_F(ShowRun, Part3RestartsItsSmearOnEveryTrack3Beat) {
  std::vector<FrameRecord> frames = Part(3);
  EXPECT_FLOAT_EQ(frames[0].part3SmearT, STEP);  // the smear plays as the part begins
  int beats = 0;
  for (size_t i = 1; i < frames.size(); ++i) {
    if (frames[i].part3SmearT < frames[i - 1].part3SmearT) {
      ++beats;
      EXPECT_FLOAT_EQ(frames[i].part3SmearT, STEP);
    }
  }
  EXPECT_EQ(beats, 10);
  EXPECT_EQ(trace.cueCalls[2][2], 10);
  EXPECT_EQ(trace.cueCalls[2][1], 1);  // track 2's 44.8 s reaches part 3, which ignores it
}

TEST_F(ShowRun, Part4FlashStartsOnTheFrameOfEachBeat) {
  std::vector<FrameRecord> frames = Part(4);
  EXPECT_FLOAT_EQ(frames[0].part4FlashT, 10.0f + STEP);  // no flash before the first beat
  int beats = 0;
  for (size_t i = 1; i < frames.size(); ++i) {
    if (frames[i].part4FlashT < frames[i - 1].part4FlashT) {
      ++beats;
      EXPECT_FLOAT_EQ(frames[i].part4FlashT, STEP);
    }
  }
  EXPECT_EQ(beats, 16);
  EXPECT_EQ(trace.cueCalls[3][1], 1);  // 56.3 s on track 2 arrives on the switching frame
}

TEST_F(ShowRun, Part5CameraJumpsOnCuesOfAnyTrack) {
  int cues = 0;
  for (int track = 0; track < CUE_TRACK_COUNT; ++track) cues += trace.cueCalls[4][track];
  EXPECT_EQ(cues, 71);
  EXPECT_EQ(trace.cueCalls[4][3], 25);
  EXPECT_EQ(trace.cueCalls[4][0], 32);
  // Every frame of part 5 whose cues brought at least one new cue jumps the camera 50 scene frames
  // ahead, once however many tracks fired; the cue of the switching frame never reaches a frame.
  std::vector<FrameRecord> frames = Part(5);
  int jumps = 0, previous = 0;
  for (const FrameRecord& r : frames) {
    jumps += r.part5Cues > previous;
    previous = r.part5Cues;
  }
  EXPECT_GT(jumps, 60);
  EXPECT_LT(jumps, 71);
  float gained = frames.back().part5CameraTime;
  EXPECT_NEAR(gained, trace.part5FramesTime + jumps * 50.0f, 0.5f);
}

TEST_F(ShowRun, Part6SpritesStandStillUntilTheFirstCueAndNeverStayBelowMinusTen) {
  for (const FrameRecord& r : trace.frames) {
    if (r.showClock < 91.2f - STEP) {
      EXPECT_TRUE(r.spritesAtSetUp) << "at " << r.showClock;
    }
    EXPECT_GE(r.lowestSpriteY, -10.0f) << "at " << r.showClock;
  }
  std::vector<FrameRecord> frames = Part(6);
  EXPECT_FALSE(frames.back().spritesAtSetUp);
  EXPECT_EQ(trace.cueCalls[5][0], 38);
  EXPECT_EQ(trace.cueCalls[5][3], 8);
}

TEST_F(ShowRun, Part7DrawsTheSamePictureEveryFrame) {
  std::vector<FrameRecord> frames = Part(7);
  ASSERT_GT(frames.size(), 60u);
  for (const FrameRecord& r : frames) EXPECT_EQ(r.digest, frames[0].digest);
}

TEST_F(ShowRun, EveryPartShowsAPictureAndTheFlashRateIsKnown) {
  // A near-uniform frame (pixel deviation below 8) shows nothing: flat grey where an inversion
  // passes its middle, near white in a flash. The flashes and inversions are the parts' own
  // arithmetic; the content decides how much picture survives them. The pure white frames of
  // part 2 are its flash (the first 0.15 s after each of its 30 beats), whatever the content.
  // Bounds a little above what the content gives at 1/60 s: part 2's share is its white flash;
  // part 6's inversion greys any picture for a few frames each time its amount passes 128.
  const double mostNearUniform[8] = {0, 0.05, 0.38, 0.01, 0.08, 0.10, 0.16, 0.0};
  std::vector<double> luminance;
  int mostFlashes = 0;
  for (int part = 1; part <= 7; ++part) {
    const std::vector<FrameRecord> frames = Part(part);
    int nearUniform = 0, white = 0;
    std::vector<double> partLuminance;
    for (const FrameRecord& r : frames) {
      nearUniform += r.stats.deviation < NEAR_UNIFORM_DEVIATION;
      white += r.stats.pureWhite;
      partLuminance.push_back(r.stats.luminance);
    }
    luminance.insert(luminance.end(), partLuminance.begin(), partLuminance.end());
    const int flashes = MostFlashesInOneSecond(partLuminance, FPS);
    mostFlashes = std::max(mostFlashes, flashes);
    const double share = double(nearUniform) / frames.size();
    std::printf("part %d: %zu frames, %.1f%% near-uniform, %.1f%% pure white, at most %d flashes in a second\n", part,
                frames.size(), 100 * share, 100.0 * white / frames.size(), flashes);
    EXPECT_LE(share, mostNearUniform[part]) << "part " << part;
  }
  const int showFlashes = MostFlashesInOneSecond(luminance, FPS);
  std::printf("the show: at most %d flashes in any one second\n", showFlashes);
  EXPECT_EQ(showFlashes, std::max(mostFlashes, showFlashes));
  EXPECT_LE(showFlashes, 4) << "the README says at most four flashes a second";
}

TEST(PartArithmetic, TimerAmountsTruncateTowardZeroAndStayDefined) {
  const struct {
    double value;
    int expected;
  } cases[] = {{254.7, 254}, {-2.55, -2}, {127.5, 127}, {-0.4, 0}, {1e20, INT32_MAX},
               {-1e20, INT32_MIN}, {NAN, 0}};
  for (const auto& c : cases) EXPECT_EQ(TruncToInt32Saturated(c.value), c.expected) << c.value;
  // A sine of -0.01 inverts with amount 254 once the fade takes the low eight bits.
  EXPECT_EQ(TruncToInt32Saturated(-0.01 * 255) & 0xFF, 254);
}

TEST(PartRandom, StartsAt41AndFollowsTheSharedSequence) {
  PartRandomReset();
  EXPECT_EQ(PartRandom(), 41);
  EXPECT_EQ(PartRandom(), 18467);
  EXPECT_EQ(PartRandom(), 6334);
  PartRandomReset();
  EXPECT_EQ(PartRandom(), 41);
}

}  // namespace
