// The music, measured on what viewers hear (the pack's Ogg Vorbis as the mixer decodes it): 120
// seconds of 44.1 kHz stereo, never clipped, silent at both ends, with an onset at every cue of
// the show, on the cue's own time, sections that change with the parts, a balanced spectrum, wide
// pads over a mono bass, and a master for playback and video.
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

#include "base/built_in_sync.h"
#include "tests/content/content_archive.h"
#include "tests/support/command.h"
#include "tests/support/mixer_decode.h"
#include "tests/support/temp_folder.h"

namespace ct = content_test;

namespace {

constexpr int RATE = 44100;

// The music as viewers hear it: the pack's Ogg Vorbis decoded by the mixer.
struct Wav {
  std::vector<int16_t> samples;  // interleaved left, right
  size_t Frames() const { return samples.size() / 2; }
};

Wav Load() {
  const auto& ogg = ct::Pack().at("qv2.ogg");
  testsupport::DecodedSound decoded = testsupport::DecodeWithMixer(ogg);
  EXPECT_TRUE(decoded.error.empty()) << decoded.error;
  return Wav{std::move(decoded.samples)};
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
  // The stream ends where the composed track ends, to the sample frame.
  EXPECT_NEAR(double(w.Frames()), 120.0 * RATE, 1.0);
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

// The show's built-in cue tracks, in stored order.
const std::vector<std::vector<double>>& CueTracks() {
  static const std::vector<std::vector<double>> tracks = {
      {std::begin(BUILT_IN_CUES_1), std::end(BUILT_IN_CUES_1)},
      {std::begin(BUILT_IN_CUES_2), std::end(BUILT_IN_CUES_2)},
      {std::begin(BUILT_IN_CUES_3), std::end(BUILT_IN_CUES_3)},
      {std::begin(BUILT_IN_CUES_4), std::end(BUILT_IN_CUES_4)},
  };
  return tracks;
}

// The moments at which a track makes the picture react, once each: a track fires its cues in
// stored order, so a cue stored after a later one fires right after that one (a frame later,
// the same moment to the ear), not at its own time.
std::vector<double> ReactionTimes(const std::vector<double>& track) {
  std::vector<double> out;
  double fired = -1;
  for (double cue : track) {
    const double at = std::max(cue, fired);
    if (out.empty() || at - out.back() >= 0.001) out.push_back(at);
    fired = at;
  }
  return out;
}

// Every moment any track makes the picture react, ascending, once each.
const std::vector<double>& AllReactionTimes() {
  static const std::vector<double> all = [] {
    std::vector<double> out;
    for (const std::vector<double>& track : CueTracks()) {
      for (double at : ReactionTimes(track)) out.push_back(at);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end(), [](double a, double b) { return b - a < 0.001; }), out.end());
    return out;
  }();
  return all;
}

TEST(Music, EveryCueOfTheShowLandsOnAnOnset) {
  const std::vector<double>& cues = AllReactionTimes();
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
    std::printf("%s: %.2f\n", run.what, on / between);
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
// the one that stands out of the groove. The search stops 10 ms short of the neighbouring cues (of
// any track) on either side (halfway to a closer one), so that a neighbour's hit is never taken
// for this one's.
struct Onset {
  int offset;       // ms from the cue
  int from, to;     // the window searched, ms from the cue
};

Onset FindOnset(double cue) {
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
  Onset onset{0, -40, 100};
  for (double other : AllReactionTimes()) {
    const int gap = int(std::lround((other - cue) * 1000));
    if (gap < 0) onset.from = std::max(onset.from, gap + std::min(10, -gap / 2));
    if (gap > 0) onset.to = std::min(onset.to, gap - std::min(10, gap / 2));
  }
  double strongest = -1;
  for (int offset = onset.from; offset <= onset.to; ++offset) {
    const double s = strength(offset);
    if (s > strongest) {
      strongest = s;
      onset.offset = offset;
    }
  }
  return onset;
}

TEST(Music, HitsStartOnTheirCuesTrackByTrack) {
  // The picture reacts on the first frame at or past a cue: the hit must start at the cue itself,
  // within 10 ms for a track's median and within 20 ms for every cue.
  for (size_t track = 0; track < CueTracks().size(); ++track) {
    std::vector<int> offsets;
    int worst = 0;
    for (double at : ReactionTimes(CueTracks()[track])) {
      const Onset onset = FindOnset(at);
      offsets.push_back(onset.offset);
      if (std::abs(onset.offset) > std::abs(worst)) worst = onset.offset;
      EXPECT_LE(std::abs(onset.offset), 20) << "track " << track + 1 << ": the hit for " << at << " s starts "
                                            << onset.offset << " ms from it (searched " << onset.from << " to "
                                            << onset.to << " ms)";
    }
    std::sort(offsets.begin(), offsets.end());
    const int median = offsets[offsets.size() / 2];
    EXPECT_LE(std::abs(median), 10) << "track " << track + 1 << " median " << median << " ms";
    std::printf("track %zu: %zu cues, onset offset median %d ms, worst %d ms\n", track + 1, offsets.size(), median,
                worst);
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
  // The fifth part's inversions (track 3 from 56.3 s) and part 6's jumps (track 4 from 90.5 s) get a blow:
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

// A 16-bit stereo WAV file of the samples.
std::vector<uint8_t> WavFile(const Wav& w) {
  std::vector<uint8_t> out;
  auto put = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  const uint32_t dataBytes = uint32_t(w.samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  put(36 + dataBytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(1, 2);
  put(2, 2);
  put(RATE, 4);
  put(RATE * 4, 4);
  put(4, 2);
  put(16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put(dataBytes, 4);
  for (int16_t s : w.samples) put(uint16_t(s), 2);
  return out;
}

// Integrated loudness and true peak of a file as ffmpeg's EBU R128 meter reports them.
std::pair<double, double> MeasureWithFfmpeg(const std::string& name, const std::vector<uint8_t>& file) {
  testsupport::TempFolder folder;
  folder.Write(name, file);
  const testsupport::CommandResult meter = testsupport::RunCommand(
      "ffmpeg -nostdin -hide_banner -nostats -i '" + (folder / name) + "' -af ebur128=peak=true -f null - 2>&1");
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
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
  // Lossy coding overshoots the master's peaks: measured on the decoded sound, as the mixer gives it
  // to the sound card and as another decoder (ffmpeg's own, in floating point, as a browser's) gives it.
  const struct {
    const char* what;
    std::pair<double, double> measured;
  } decodings[] = {{"the mixer's 16-bit decoding", MeasureWithFfmpeg("decoded.wav", WavFile(Music()))},
                   {"ffmpeg's own decoding", MeasureWithFfmpeg("qv2.ogg", ct::Pack().at("qv2.ogg"))}};
  for (const auto& d : decodings) {
    const auto [lufs, peak] = d.measured;
    std::printf("%s: integrated loudness %.1f LUFS, true peak %.1f dBTP\n", d.what, lufs, peak);
    EXPECT_GE(lufs, -16.0) << d.what;
    EXPECT_LE(lufs, -12.0) << d.what;
    EXPECT_LE(peak, -1.0) << d.what << ": a recorded video's AAC would clip";
  }
}

}  // namespace
