// The whole show played once per test program with every frame recorded, for the whole-show tests
// and each part's tests.
#include "tests/show/show_run.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "image/image.h"
#include "parts/parts.h"
#include "app/show.h"
#include "app/timeline.h"
#include "base/fnv1a.h"

namespace showrun {

// Shared between Record, which fills it during the run, and the tests, which read it afterwards.
Trace trace;

namespace {

// A copy of the dispatch table taken before the counters replace its entries, so that CountingCue
// can still reach each part's own handler.
PartDispatch original;

// Counts every cue a track delivers to a part, whether or not the part has a handler for it.
template <int P, int T>
void CountingCue() {
  ++trace.cueCalls[P][T];
  if (original.parts[P].cue[T] != nullptr) original.parts[P].cue[T]();
}

// A fold expression that points every track slot of part P at its own CountingCue instantiation.
template <int P, int... T>
void InstallCounters(std::integer_sequence<int, T...>) {
  ((partDispatch.parts[P].cue[T] = &CountingCue<P, T>), ...);
}

template <int... P>
void InstallAllCounters(std::integer_sequence<int, P...>) {
  (InstallCounters<P>(std::make_integer_sequence<int, CUE_TRACK_COUNT>{}), ...);
}

// Each colour channel is scaled by 255/256 and alpha is kept. For example, a channel of 200
// becomes (200 * 255) >> 8 = 51000 >> 8 = 199.
uint32_t Darkened(uint32_t argb) {  // a colour alpha-blitted at alpha 255: (v * 255) >> 8
  uint32_t out = argb & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) out |= ((((argb >> shift) & 0xFF) * 255) >> 8) << shift;
  return out;
}

void FindLogoPixels() {
  const Image* logos[2] = {&part1.logo1, &part1.logo2};
  for (int k = 0; k < 2; ++k) {
    // The search stops at the first pixel found for each logo. If no pixel qualifies, logoX stays
    // -1 and Record skips the logo check for that logo.
    for (int i = 0; i < WIDTH * HEIGHT && trace.logoX[k] < 0; ++i) {
      if (logos[k]->pixels[i] >> 24 == 255 && logos[1 - k]->pixels[i] >> 24 == 0) {
        trace.logoX[k] = i % WIDTH;
        trace.logoY[k] = i / WIDTH;
        trace.logoPixel[k] = Darkened(logos[k]->pixels[i]);
      }
    }
  }
}

// Installed as the show's per-frame callback. On frame 0 it first snapshots the set-up sprite
// positions and the logo probe pixels, which later frames compare against.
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
  // The cue counts are never reset during the run, so this is a running total across all tracks of
  // row 4.
  for (int track = 0; track < CUE_TRACK_COUNT; ++track) r.part5Cues += trace.cueCalls[4][track];
  // Skips the rows above the picture inside the taller screen buffer.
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
    // Logo 1 is probed during the first 4 s of part 1's clock and logo 2 from 4 s to 12 s. Only
    // RGB is compared, and a single mismatch clears the flag for the rest of the run.
    int k = part1.clock < 4.0f ? 0 : 1;
    if (trace.logoX[k] >= 0) {
      uint32_t pixel = frameStart[trace.logoY[k] * WIDTH + trace.logoX[k]];
      if ((pixel & 0xFFFFFF) != (trace.logoPixel[k] & 0xFFFFFF)) {
        (k == 0 ? trace.logo1Shown : trace.logo2Shown) = false;
      }
    }
  }
  if (r.part == 5) trace.part5FramesTime += part5.scene.frameDelta * part5.scene.fps;
  r.digest = Fnv1a64(frameStart, size_t(WIDTH) * HEIGHT * sizeof(uint32_t));
  r.stats = MeasureFrame(frameStart, WIDTH, HEIGHT);
  trace.frames.push_back(r);
  return true;
}

}  // namespace

}  // namespace showrun

using namespace showrun;

void ShowRun::SetUpTestSuite() {
  // Without the content pack, the suite returns here with no frames recorded, and SetUp then skips
  // every test.
  if (!std::filesystem::exists("do0z.avi")) return;
  PartDispatchReset();
  // The copy must follow the reset and precede the installation, or the forwarded handlers would
  // be the counters themselves.
  original = partDispatch;
  InstallAllCounters(std::make_integer_sequence<int, PART_COUNT>{});
  ShowConfig config;
  config.present = false;
  config.audio = false;
  config.clock = ShowClockSource::FIXED_STEP;
  config.fps = FPS;
  config.onFrame = Record;
  trace.exitCode = RunShow(config);
  // Restores the real handlers so that tests run afterwards see an unmodified dispatch table.
  PartDispatchReset();
}

void ShowRun::SetUp() {
  if (trace.frames.empty()) GTEST_SKIP() << "no content pack do0z.avi in the working directory";
}

std::vector<FrameRecord> ShowRun::Part(int part) {
  std::vector<FrameRecord> out;
  for (const FrameRecord& r : trace.frames) {
    if (r.part == part) out.push_back(r);
  }
  return out;
}

// The member pointer lets this one loop check any float timer of FrameRecord.
int ShowRun::Restarts(const std::vector<FrameRecord>& frames, float FrameRecord::*timer) {
  int restarts = 0;
  for (size_t i = 1; i < frames.size(); ++i) {
    if (frames[i].*timer < frames[i - 1].*timer) {
      ++restarts;
      EXPECT_FLOAT_EQ(frames[i].*timer, STEP) << "at " << frames[i].showClock;
    }
  }
  return restarts;
}
