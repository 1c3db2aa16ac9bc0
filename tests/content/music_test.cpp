// The music: a 120-second 44.1 kHz 16-bit stereo WAV, never clipped, silent at both ends, with an
// onset at every cue of the show, on the cue's own time, sections that change with the parts, a
// balanced spectrum, wide pads over a mono bass, and a master for playback and video.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/built_in_sync.h"
#include "tests/content/content_archive.h"
#include "tests/support/command.h"
#include "tests/support/temp_folder.h"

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
  EXPECT_LT(peak, 29205) << "the limiter keeps samples below -1 dBFS";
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

// The cue tracks as the main loop keeps them, in stored order.
const std::vector<std::vector<double>>& CueTracks() {
  static const std::vector<std::vector<double>> tracks = {
      {std::begin(BUILT_IN_CUES_1), std::end(BUILT_IN_CUES_1)},
      {std::begin(BUILT_IN_CUES_2), std::end(BUILT_IN_CUES_2)},
      {std::begin(BUILT_IN_CUES_3), std::end(BUILT_IN_CUES_3)},
      {std::begin(BUILT_IN_CUES_4), std::end(BUILT_IN_CUES_4)},
  };
  return tracks;
}

// The moments at which a track makes the picture react, one per cue that a listener can tell
// apart: a cue stored after a later one fires right after it (the picture reacts then), and a cue
// within 0.1 s of the one before it is heard as part of the same hit.
std::vector<double> ReactionTimes(const std::vector<double>& track) {
  std::vector<double> out;
  double fired = -1;
  for (double cue : track) {
    const double at = std::max(cue, fired);
    if (out.empty() || at - out.back() >= 0.1) out.push_back(at);
    fired = at;
  }
  return out;
}

// Energy of the mono sum per millisecond, of the signal and of its sample-to-sample difference
// (which weighs the bright attack of a hit over sustained bass and pads).
struct Envelopes {
  std::vector<double> signal, attack;
};

const Envelopes& MusicEnvelopes() {
  static const Envelopes e = [] {
    const Wav& w = Music();
    Envelopes out;
    out.signal.assign(w.Frames() * 1000 / RATE + 1, 0.0);
    out.attack.assign(out.signal.size(), 0.0);
    double previous = 0;
    for (size_t i = 0; i < w.Frames(); ++i) {
      const double x = (double(w.samples[2 * i]) + w.samples[2 * i + 1]) / 2;
      const size_t ms = i * 1000 / RATE;
      out.signal[ms] += x * x;
      out.attack[ms] += (x - previous) * (x - previous);
      previous = x;
    }
    return out;
  }();
  return e;
}

// Where the onset of a cue's hit lies, in milliseconds from the cue. The onset strength at a
// millisecond is how far the energy of the next 5 ms rises above that of the 15 ms before it (as a
// ratio, on the signal or on its attack, whichever rises more). Dense music has an onset every
// sixteenth, so the cue's hit is the strongest onset from 40 ms before to 100 ms after the cue:
// the one that stands out of the groove.
int OnsetOffsetMs(double cue) {
  const Envelopes& e = MusicEnvelopes();
  const int at = int(std::lround(cue * 1000));
  auto strength = [&](int offset) {
    const int k = at + offset;
    double best = 0;
    for (const std::vector<double>* env : {&e.signal, &e.attack}) {
      if (k < 15 || k + 5 >= int(env->size())) continue;
      double after = 0, before = 0;
      for (int j = 0; j < 5; ++j) after += (*env)[size_t(k + j)];
      for (int j = 1; j <= 15; ++j) before += (*env)[size_t(k - j)];
      best = std::max(best, std::log10((after + 1e3) / (before / 3 + 1e3)));
    }
    return best;
  };
  double strongest = -1;
  int found = 0;
  for (int offset = -40; offset <= 100; ++offset) {
    const double s = strength(offset);
    if (s > strongest) {
      strongest = s;
      found = offset;
    }
  }
  return found;
}

TEST(Music, HitsStartOnTheirCuesTrackByTrack) {
  // The picture reacts on the first frame at or past a cue: the hit must start at the cue itself,
  // within 10 ms for a track's median and within 20 ms for all but a few cues of each track (in
  // the densest runs, around 80-90 s, another hit of the groove 100 ms after a cue can stand out
  // as much as the cue's own).
  for (size_t track = 0; track < CueTracks().size(); ++track) {
    std::vector<int> offsets;
    std::string far;
    for (double at : ReactionTimes(CueTracks()[track])) {
      const int offset = OnsetOffsetMs(at);
      offsets.push_back(offset);
      if (std::abs(offset) > 20) {
        char text[48];
        std::snprintf(text, sizeof text, " %.1f s (%d ms)", at, offset);
        far += text;
      }
    }
    std::sort(offsets.begin(), offsets.end());
    const int median = offsets[offsets.size() / 2];
    const auto within = std::count_if(offsets.begin(), offsets.end(), [](int o) { return std::abs(o) <= 20; });
    EXPECT_LE(std::abs(median), 10) << "track " << track + 1 << " median " << median << " ms";
    EXPECT_GE(double(within), 0.85 * double(offsets.size())) << "track " << track + 1 << " cues off by more than 20 ms:" << far;
    std::printf("track %zu: %zu cues, onset offset median %d ms, %d within 20 ms; further:%s\n", track + 1,
                offsets.size(), median, int(within), far.c_str());
  }
}

// A second-order section (RBJ's cookbook), enough to split the music into bands.
struct Filter {
  double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  static Filter Make(const char* kind, double hz, double q) {
    const double w = 2 * M_PI * hz / RATE, alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
    if (std::strcmp(kind, "low") == 0) return {(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
    if (std::strcmp(kind, "high") == 0) return {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
    return {alpha / a0, 0, -alpha / a0, -2 * c / a0, (1 - alpha) / a0};  // band-pass, 0 dB peak
  }
  double Run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The two channels of [from, to) seconds through a chain of filters.
std::array<std::vector<double>, 2> Band(double from, double to, const std::vector<Filter>& chain) {
  const Wav& w = Music();
  std::array<std::vector<double>, 2> out;
  for (int c = 0; c < 2; ++c) {
    std::vector<Filter> filters = chain;
    for (size_t i = size_t(from * RATE); i < std::min(w.Frames(), size_t(to * RATE)); ++i) {
      double x = w.samples[2 * i + size_t(c)];
      for (Filter& f : filters) x = f.Run(x);
      out[size_t(c)].push_back(x);
    }
  }
  return out;
}

double Correlation(const std::array<std::vector<double>, 2>& lr) {
  double lr2 = 0, ll = 0, rr = 0;
  for (size_t i = 0; i < lr[0].size(); ++i) {
    lr2 += lr[0][i] * lr[1][i];
    ll += lr[0][i] * lr[0][i];
    rr += lr[1][i] * lr[1][i];
  }
  return lr2 / std::sqrt(ll * rr + 1e-30);
}

double Energy(const std::array<std::vector<double>, 2>& lr) {
  double sum = 0;
  for (const auto& channel : lr) {
    for (double x : channel) sum += x * x;
  }
  return sum;
}

TEST(Music, PadsAndArpeggiosAreWideOverAMonoBass) {
  // Where pads and arpeggios carry the music (the intro before its drums, the middle band
  // elsewhere), left and right differ; the bass below 100 Hz is the same on both sides.
  const struct {
    const char* what;
    double from, to;
  } stretches[] = {{"intro pads and arpeggio", 0.4, 11.5}, {"morph", 23.3, 33.9}, {"twirl", 34.1, 45.1},
                   {"ball", 56.4, 79.5},                   {"particles", 90.6, 114.0}};
  for (const auto& s : stretches) {
    const double mid = Correlation(Band(s.from, s.to, {Filter::Make("high", 300, 0.7), Filter::Make("low", 4000, 0.7)}));
    EXPECT_LE(mid, 0.8) << s.what << ": left/right correlation from 300 Hz to 4 kHz";
    const double low = Correlation(Band(s.from, s.to, {Filter::Make("low", 100, 0.7), Filter::Make("low", 100, 0.7)}));
    EXPECT_GE(low, 0.95) << s.what << ": left/right correlation below 100 Hz";
    std::printf("%s: correlation %.2f (300 Hz - 4 kHz), %.2f (below 100 Hz)\n", s.what, mid, low);
  }
}

TEST(Music, SpectrumHasNoRumbleAndKeepsItsPresence) {
  // Small speakers need the 2-6 kHz presence band, large ones no rumble: the energy below 35 Hz
  // is cut, below 60 Hz is a minor share, and presence is within 12 dB of the 200 Hz - 2 kHz body.
  const double total = Energy(Band(0, 120, {}));
  const double rumble = Energy(Band(0, 120, {Filter::Make("low", 30, 0.7), Filter::Make("low", 30, 0.7)}));
  const double low = Energy(Band(0, 120, {Filter::Make("low", 60, 0.7), Filter::Make("low", 60, 0.7)}));
  const double body = Energy(Band(0, 120, {Filter::Make("high", 200, 0.7), Filter::Make("low", 2000, 0.7)}));
  const double presence = Energy(Band(0, 120, {Filter::Make("high", 2000, 0.7), Filter::Make("low", 6000, 0.7)}));
  std::printf("share below 30 Hz %.3f, below 60 Hz %.3f; presence %.1f dB against the body\n", rumble / total,
              low / total, 10 * std::log10(presence / body));
  EXPECT_LT(rumble / total, 0.02);
  EXPECT_LT(low / total, 0.3);
  EXPECT_GT(10 * std::log10(presence / body), -12.0);
}

TEST(Music, AccentsHitHarderOnThePictureBiggestMoments) {
  // Part 5's inversions (track 3 from 56.3 s) and part 6's jumps (track 4 from 90.5 s) get a blow:
  // the 300 ms after them carry more than the 300 ms after the three beats before, on average.
  const Envelopes& e = MusicEnvelopes();
  auto energy = [&](double t) {
    double sum = 0;
    for (int k = int(t * 1000); k < int(t * 1000) + 300; ++k) sum += e.signal[size_t(k)];
    return sum;
  };
  for (double big : {61.9, 67.5, 73.1, 78.7, 84.2, 103.0, 104.4, 105.8, 107.3, 108.6, 110.1, 111.4, 112.8}) {
    const double before = (energy(big - 1.05) + energy(big - 0.7) + energy(big - 0.35)) / 3;
    EXPECT_GT(energy(big), 1.25 * before) << "the accent at " << big << " s against the beats before";
  }
}

// Integrated loudness and true peak as ffmpeg's EBU R128 meter reports them; NAN without ffmpeg.
std::pair<double, double> MeasureWithFfmpeg() {
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) return {NAN, NAN};
  testsupport::TempFolder folder;
  folder.Write("qv2.wav", ct::Pack().at("qv2.wav"));
  const testsupport::CommandResult meter = testsupport::RunCommand(
      "ffmpeg -nostdin -hide_banner -nostats -i '" + (folder / "qv2.wav") + "' -af ebur128=peak=true -f null - 2>&1");
  double lufs = NAN, peak = NAN;
  if (meter.status == 0) {
    std::istringstream in(meter.output);
    std::string line;
    bool summary = false;
    while (std::getline(in, line)) {
      summary = summary || line.find("Summary:") != std::string::npos;
      if (!summary) continue;
      if (line.find(" I:") != std::string::npos) std::sscanf(line.c_str() + line.find("I:") + 2, "%lf", &lufs);
      if (line.find("Peak:") != std::string::npos) std::sscanf(line.c_str() + line.find("Peak:") + 5, "%lf", &peak);
    }
  }
  return {lufs, peak};
}

TEST(Music, IsMasteredToMinus14LufsWithTruePeaksBelowMinus1Dbtp) {
  const auto [lufs, peak] = MeasureWithFfmpeg();
  if (std::isnan(lufs) && std::isnan(peak) && std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "ffmpeg is not installed";
  }
  std::printf("integrated loudness %.1f LUFS, true peak %.1f dBTP\n", lufs, peak);
  EXPECT_GE(lufs, -16.0);
  EXPECT_LE(lufs, -12.0);
  EXPECT_LE(peak, -1.0) << "a recorded video's AAC would clip";
}

}  // namespace
