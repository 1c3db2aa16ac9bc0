// The music: a 120-second 44.1 kHz 16-bit stereo WAV, never clipped, silent at both ends, with an
// onset at every cue of the show and sections that change with the parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tests/content/content_archive.h"

namespace ct = content_test;

namespace {

constexpr int RATE = 44100;

struct Wav {
  std::vector<int16_t> samples;  // interleaved left, right
  size_t Frames() const { return samples.size() / 2; }
};

Wav Load() {
  const auto& f = ct::Pack().at("qv2.wav");
  Wav w;
  EXPECT_EQ(std::memcmp(f.data(), "RIFF", 4), 0);
  EXPECT_EQ(ct::LittleU32(f.data() + 4), f.size() - 8);
  EXPECT_EQ(std::memcmp(f.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(ct::LittleU32(f.data() + 16), 16u);
  EXPECT_EQ(f[20] | f[21] << 8, 1) << "PCM";
  EXPECT_EQ(f[22] | f[23] << 8, 2) << "stereo";
  EXPECT_EQ(ct::LittleU32(f.data() + 24), uint32_t(RATE));
  EXPECT_EQ(ct::LittleU32(f.data() + 28), uint32_t(RATE * 4));
  EXPECT_EQ(f[32] | f[33] << 8, 4);
  EXPECT_EQ(f[34] | f[35] << 8, 16);
  EXPECT_EQ(std::memcmp(f.data() + 36, "data", 4), 0);
  const uint32_t bytes = ct::LittleU32(f.data() + 40);
  EXPECT_EQ(bytes + 44, f.size());
  w.samples.resize(bytes / 2);
  std::memcpy(w.samples.data(), f.data() + 44, w.samples.size() * 2);
  return w;
}

const Wav& Music() {
  static const Wav w = Load();
  return w;
}

// Mean power of both channels over [from, to) seconds.
double Power(const Wav& w, double from, double to) {
  const size_t a = size_t(std::max(0.0, from) * RATE), b = std::min(w.Frames(), size_t(to * RATE));
  double sum = 0;
  for (size_t i = a; i < b; ++i) {
    const double l = w.samples[2 * i], r = w.samples[2 * i + 1];
    sum += l * l + r * r;
  }
  return b > a ? sum / double(b - a) : 0;
}

TEST(Music, IsTwoMinutesOfStereoWithoutClipping) {
  const Wav& w = Music();
  EXPECT_NEAR(double(w.Frames()) / RATE, 120.0, 0.01);
  int peak = 0;
  for (int16_t s : w.samples) peak = std::max(peak, std::abs(int(s)));
  EXPECT_LT(peak, 32000) << "the limiter keeps a margin below full scale";
  EXPECT_GT(peak, 20000) << "and the track is not needlessly quiet";
  const double rms = std::sqrt(Power(w, 0, 120) / 2);
  EXPECT_GT(rms, 2000.0);
}

TEST(Music, StartsAndEndsInSilence) {
  const Wav& w = Music();
  // The first and last samples are zero and the edges ramp, so nothing clicks on and off.
  EXPECT_EQ(w.samples[0], 0);
  EXPECT_EQ(w.samples[1], 0);
  EXPECT_LT(std::abs(int(w.samples[w.samples.size() - 1])), 64);
  EXPECT_LT(std::abs(int(w.samples[w.samples.size() - 2])), 64);
  for (size_t i = 1; i < 200; ++i) EXPECT_LT(std::abs(w.samples[2 * i] - w.samples[2 * i - 2]), 400);
}

// Power of the sample-to-sample difference over [from, to): it weighs the bright attack of a hit
// over the sustained bass and pads.
double AttackPower(const Wav& w, double from, double to) {
  const size_t a = size_t(std::max(1.0 / RATE, from) * RATE), b = std::min(w.Frames(), size_t(to * RATE));
  double sum = 0;
  for (size_t i = a; i < b; ++i) {
    const double l = w.samples[2 * i] - w.samples[2 * i - 2], r = w.samples[2 * i + 1] - w.samples[2 * i - 1];
    sum += l * l + r * r;
  }
  return b > a ? sum / double(b - a) : 0;
}

// Onset strength at time t: the strongest 10 ms from 30 ms before to 120 ms after t (cue times are
// given to a tenth, truncated), against the calmest 10 ms of the 160 ms before; measured on the
// signal (a kick) and on its attack (a snare or a clap over a bass note), the larger counts.
double OnsetStrength(const Wav& w, double t) {
  auto strength = [&](auto measure) {
    double after = 0, before = 1e30;
    for (double a = t - 0.03; a < t + 0.12; a += 0.005) after = std::max(after, measure(a));
    for (double a = t - 0.2; a < t - 0.045; a += 0.005) before = std::min(before, measure(a));
    return after / std::max(before, 1.0);
  };
  return std::max(strength([&](double at) { return Power(w, at, at + 0.01); }),
                  strength([&](double at) { return AttackPower(w, at, at + 0.01); }));
}

TEST(Music, EveryCueOfTheShowLandsOnAnOnset) {
  // The four cue tracks, in the order the main loop keeps them (the out-of-order times near 83 s
  // and 89.5 s fire on consecutive frames and fall inside a drum roll).
  const std::vector<double> cues = {
      23.2, 23.5, 23.9, 24.2, 24.6, 24.9, 25.3, 25.6, 26.0, 26.3, 26.7, 27.0, 27.4, 27.7, 28.1, 28.4, 28.8,
      29.1, 29.5, 29.8, 30.2, 30.5, 30.9, 31.2, 31.6, 31.9, 32.3, 32.6, 33.0, 33.3, 79.6, 79.9, 80.3, 80.6,
      81.0, 81.3, 81.7, 82.0, 82.4, 82.7, 83.1, 83.4, 83.8, 84.2, 84.6, 84.8, 85.2, 85.6, 86.0, 86.3, 86.7,
      87.8, 91.2, 91.6, 91.9, 92.2, 92.6, 92.9, 93.3, 93.6, 94.0, 94.3, 94.7, 95.0, 95.4, 95.7, 96.1, 96.4,
      96.8, 97.1, 97.5, 97.8, 98.2, 98.5, 98.9, 99.2, 99.6, 100.3, 100.6, 101.0, 101.3, 101.7, 102.0, 102.4,
      103.8, 105.2, 106.6, 108.0, 109.3, 110.7, 1.7, 3.1, 4.5, 5.9, 7.3, 8.7, 10.1, 11.5, 12.9, 14.3, 15.7,
      17.1, 18.5, 19.9, 21.3, 22.7, 33.7, 44.8, 56.3, 86.9, 87.3, 87.6, 88.1, 88.6, 12.4, 13.8, 15.2, 16.5,
      18.0, 19.4, 20.4, 21.1, 21.8, 22.5, 34.4, 35.1, 35.8, 37.1, 38.5, 39.9, 41.3, 42.7, 43.4, 44.1, 45.5,
      46.2, 46.9, 47.6, 48.3, 49.0, 49.7, 50.4, 51.1, 51.8, 52.5, 53.2, 53.9, 54.6, 55.3, 56.0, 61.9, 67.5,
      73.1, 78.7, 84.2, 102.6, 103.4, 104.1, 104.8, 105.5, 106.2, 106.9, 107.6, 108.3, 109.0, 109.7, 110.4,
      111.1, 111.8, 112.5, 113.2, 57.0, 58.4, 59.8, 61.2, 62.6, 64.0, 65.4, 66.8, 68.2, 69.6, 71.0, 72.4,
      73.8, 75.2, 76.6, 78.0, 79.4, 80.7, 82.1, 83.5, 84.9, 86.3, 87.8, 89.1, 90.5, 103.0, 104.4, 105.8,
      107.3, 108.6, 110.1, 111.4, 112.8};
  const Wav& w = Music();
  int weak = 0;
  for (double c : cues) {
    const double strength = OnsetStrength(w, c);
    if (strength < 3.0) {
      ++weak;
      ADD_FAILURE() << "no clear onset at " << c << " s (strength " << strength << ")";
    }
  }
  EXPECT_EQ(weak, 0);
}

// The loudest 10 ms from 20 ms before to 110 ms after t, of the signal or of its attack.
double Punch(const Wav& w, double t, bool attack) {
  double loudest = 0;
  for (double a = t - 0.02; a < t + 0.11; a += 0.005) {
    loudest = std::max(loudest, attack ? AttackPower(w, a, a + 0.01) : Power(w, a, a + 0.01));
  }
  return loudest;
}

TEST(Music, HitsFallOnTheCuesRatherThanBetweenThem) {
  // Runs of evenly spaced cues: the music hits harder on them than half a spacing later, where a
  // track whose beat drifted off the cues would hit instead.
  struct Run {
    const char* what;
    double first, spacing;
    int count;
    bool attack;  // the cues fall on snares and claps, measured by their bright attack
  };
  const Run runs[] = {
      {"opening bars (track 2)", 1.7, 1.4, 16, false},     {"morph beats (track 1)", 23.2, 0.35, 30, false},
      {"twirl bars (track 3)", 37.1, 1.4, 5, false},       {"spline beats (track 3)", 45.5, 0.7, 16, false},
      {"ball bars (track 4)", 57.0, 1.4, 17, false},       {"ball storm beats (track 1)", 79.6, 0.35, 10, false},
      {"particle beats (track 1)", 91.2, 0.35, 24, false}, {"particle pairs (track 3)", 103.4, 0.7, 15, true},
  };
  const Wav& w = Music();
  for (const Run& run : runs) {
    double on = 0, between = 0;
    for (int k = 0; k < run.count; ++k) {
      const double cue = run.first + run.spacing * k;
      on += Punch(w, cue, run.attack);
      between += Punch(w, cue + run.spacing / 2, run.attack);
    }
    EXPECT_GT(on, 1.5 * between) << run.what << ": " << on / between;
  }
}

TEST(Music, SectionsChangeWithTheParts) {
  // Each part has its own arrangement: the level of the quiet opening differs from the full
  // groove that follows, and the closing section fades toward silence.
  const Wav& w = Music();
  const double opening = Power(w, 1.0, 11.0), morph = Power(w, 23.3, 33.3), storm = Power(w, 80.0, 88.0);
  EXPECT_GT(morph, 1.3 * opening);
  EXPECT_GT(storm, opening);
  EXPECT_LT(Power(w, 119.0, 119.9), 0.1 * Power(w, 114.2, 115.2));
}

}  // namespace
