// Oscillators, filters and envelopes, and the instruments built from them.
#include "content/synth.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DT = 1.0 / SAMPLE_RATE;

// Band-limited step correction for a sawtooth or pulse at phase t (0..1) with increment dt.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

struct Saw {
  double phase = 0, increment = 0;
  Saw(double hz, double startPhase) : phase(startPhase), increment(hz * DT) {}
  double Next() {
    const double v = 2.0 * phase - 1.0 - PolyBlep(phase, increment);
    phase += increment;
    if (phase >= 1.0) phase -= 1.0;
    return v;
  }
};

// Zero-delay-feedback state-variable filter (low, band and high outputs).
struct Svf {
  double ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 1;
  double low = 0, band = 0, high = 0;
  void Set(double cutoff, double q) {
    cutoff = std::clamp(cutoff, 20.0, SAMPLE_RATE * 0.45);
    const double g = std::tan(PI * cutoff * DT);
    k = 1.0 / q;
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  void Run(double x) {
    const double v3 = x - ic2;
    const double v1 = a1 * ic1 + a2 * v3;
    const double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    low = v2;
    band = v1;
    high = x - k * v1 - v2;
  }
};

// Attack-release gate of a held note: a linear attack and a linear release after `length`, so no
// note starts or stops with a step.
double Gate(double t, double length, double attack, double release) {
  if (t < 0) return 0;
  const double up = std::min(1.0, t / attack);
  if (t <= length) return up;
  return up * std::max(0.0, 1.0 - (t - length) / release);
}

int FrameOf(double t) { return int(std::lround(t * SAMPLE_RATE)); }

// One period of a sine in 4096 steps (plus a guard entry), read with linear interpolation.
struct SineTable {
  float values[4097];
  SineTable() {
    for (int i = 0; i <= 4096; ++i) values[i] = float(std::sin(2 * PI * i / 4096.0));
  }
};
const SineTable SINE;

// sin(2 pi phase) for any phase >= 0.
double Sine(double phase) {
  const double x = (phase - std::floor(phase)) * 4096.0;
  const int i = int(x);
  return SINE.values[i] + (SINE.values[i + 1] - SINE.values[i]) * (x - i);
}

// An exponential decay advanced one sample at a time: value *= factor.
struct Decay {
  double value = 1, factor = 1;
  explicit Decay(double seconds) : factor(std::exp(-DT / seconds)) {}
  double Next() {
    const double v = value;
    value *= factor;
    return v;
  }
};

// Percussive shape of sample i of `count`: 1 ms linear attack, 10 ms linear fade at the end.
double Edges(int i, int count) {
  const double attack = std::min(1.0, i / (0.001 * SAMPLE_RATE));
  const double tail = std::min(1.0, (count - i) / (0.01 * SAMPLE_RATE));
  return attack * tail;
}

// Where one voice writes: the mix and send channels from its first frame, with its pan and send
// gains worked out once.
struct VoiceOut {
  float *left, *right, *sendLeft, *sendRight;
  int count;
  double gainLeft, gainRight, send;

  VoiceOut(StereoMix& mix, double t0, double seconds, double pan, double sendAmount) {
    // Notes start inside the track; the end of the track cuts what rings past it.
    const int first = std::clamp(FrameOf(mix.Place(t0)), 0, mix.Frames());
    count = std::clamp(FrameOf(seconds), 0, mix.Frames() - first);
    left = mix.left.data() + first;
    right = mix.right.data() + first;
    sendLeft = mix.sendLeft.data() + first;
    sendRight = mix.sendRight.data() + first;
    gainLeft = std::sqrt(0.5 * (1 - pan));
    gainRight = std::sqrt(0.5 * (1 + pan));
    send = sendAmount;
  }
  void Add(int i, double v) {
    left[i] += float(v * gainLeft);
    right[i] += float(v * gainRight);
    if (send > 0) {
      sendLeft[i] += float(v * gainLeft * send);
      sendRight[i] += float(v * gainRight * send);
    }
  }
};

}  // namespace

StereoMix::StereoMix(double seconds)
    : left(size_t(seconds * SAMPLE_RATE)), right(left.size()), sendLeft(left.size()), sendRight(left.size()) {}

double StereoMix::Place(double t) const {
  if (moves.empty()) return t;
  const auto after = std::upper_bound(moves.begin(), moves.end(), std::pair<double, double>{t, 1e300});
  if (after == moves.begin()) return t + (after->second - after->first);
  if (after == moves.end()) return t + (moves.back().second - moves.back().first);
  const auto before = after - 1;
  const double k = (t - before->first) / (after->first - before->first);
  return t + (before->second - before->first) + k * ((after->second - after->first) - (before->second - before->first));
}

double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

void Kick(StereoMix& mix, double t0, double gain) {
  VoiceOut out(mix, t0, 0.36, 0.0, 0.0);
  const int total = FrameOf(0.36);
  Decay body(0.13), sweep(0.03), click(0.004), snap(0.003);
  Svf tick;
  tick.Set(3400, 0.9);
  double phase = 0;
  for (int i = 0; i < out.count; ++i) {
    phase += (54.0 + 150.0 * sweep.Next() + 60.0 * click.Next()) * DT;
    double v = Sine(phase) * body.Next();
    // The beater's click: a few milliseconds of noise around 3.4 kHz, what small speakers play.
    const double s = snap.Next();
    tick.Run(mix.Noise());
    if (s > 1e-4) v += (mix.Noise() * 0.25 + tick.band * 1.4) * s;
    // A soft knee keeps the boom round when it is driven.
    v *= 1.5 * Edges(i, total);
    out.Add(i, v / (1.0 + 0.28 * v * v) * gain);
  }
}

void Snare(StereoMix& mix, double t0, double gain) {
  VoiceOut out(mix, t0, 0.32, 0.05, 0.08);
  const int total = FrameOf(0.32);
  Svf tone;
  tone.Set(3200, 0.8);
  Decay bodyEnv(0.05), rattleEnv(0.11), drop(0.01);
  double p1 = 0, p2 = 0;
  for (int i = 0; i < out.count; ++i) {
    p1 += (180.0 + 60 * drop.Next()) * DT;
    p2 += 330.0 * DT;
    const double edges = Edges(i, total);
    const double body = (Sine(p1) * 0.7 + Sine(p2) * 0.3) * bodyEnv.Next();
    tone.Run(mix.Noise());
    const double rattle = (tone.band * 1.3 + tone.high * 0.5) * rattleEnv.Next();
    out.Add(i, (body * 0.8 + rattle * 0.9) * edges * gain);
  }
}

void Clap(StereoMix& mix, double t0, double gain) {
  VoiceOut out(mix, t0, 0.35, -0.1, 0.15);
  Svf band;
  band.Set(1300, 1.6);
  Decay tail(0.09);
  const int tailStart = FrameOf(0.024), burst = FrameOf(0.008), total = FrameOf(0.35);
  for (int i = 0; i < out.count; ++i) {
    // Three short bursts 8 ms apart, then the body of the clap.
    double env = i < 3 * burst ? std::exp(-double(i % burst) * DT / 0.004) * std::min(1.0, (i % burst) / 20.0) : 0.0;
    if (i >= tailStart) env += tail.Next() * Edges(i - tailStart, total - tailStart);
    band.Run(mix.Noise());
    out.Add(i, band.band * env * 1.8 * gain);
  }
}

void HiHat(StereoMix& mix, double t0, double gain, bool open, double pan) {
  const double seconds = open ? 0.4 : 0.09;
  VoiceOut out(mix, t0, seconds, pan, 0.0);
  const int total = FrameOf(seconds);
  Svf high;
  high.Set(7500, 0.9);
  Decay env(open ? 0.14 : 0.022);
  for (int i = 0; i < out.count; ++i) {
    high.Run(mix.Noise());
    out.Add(i, high.high * env.Next() * Edges(i, total) * gain);
  }
}

void Crash(StereoMix& mix, double t0, double gain) {
  VoiceOut left(mix, t0, 2.2, -0.7, 0.1), right(mix, t0, 2.2, 0.7, 0.1);
  const int total = FrameOf(2.2);
  Svf l, r;
  l.Set(4500, 0.7);
  r.Set(4700, 0.7);
  Decay env(0.55);
  for (int i = 0; i < left.count; ++i) {
    l.Run(mix.Noise());
    r.Run(mix.Noise());
    const double e = env.Next() * Edges(i, total) * gain * 0.9;
    left.Add(i, l.high * e);
    right.Add(i, r.high * e);
  }
}

void Bass(StereoMix& mix, double t0, double length, int note, double gain, double brightness) {
  const double release = 0.03, hz = MidiToHz(note);
  VoiceOut out(mix, t0, length + release, 0.0, 0.0);
  Saw saw(hz, 0.0), detuned(hz * 1.004, 0.37);
  Svf filter;
  Decay sweep(0.07);
  double sub = 0, opening = 1;
  for (int i = 0; i < out.count; ++i) {
    const double t = i * DT;
    if (i % 16 == 0) {
      filter.Set(120 + brightness * (300 + 2200 * opening), 1.8);
      opening = sweep.value;
    }
    sweep.Next();
    sub += hz * DT;
    filter.Run(saw.Next() * 0.6 + detuned.Next() * 0.4);
    const double v = filter.low * 0.85 + Sine(sub) * 0.45;
    out.Add(i, v * Gate(t, length, 0.003, release) * gain);
  }
}

void Pad(StereoMix& mix, double t0, double length, const std::vector<int>& notes, double gain) {
  const double attack = 0.35, release = 0.8;
  // Each side has its own detuned oscillators, so the chord is wide and stays whole in mono.
  VoiceOut left(mix, t0, length + release, -1.0, 0.25), right(mix, t0, length + release, 1.0, 0.25);
  std::vector<Saw> oscillators;
  for (size_t n = 0; n < notes.size(); ++n) {
    const double hz = MidiToHz(notes[n]);
    oscillators.emplace_back(hz * 0.9965, 0.13 * n);
    oscillators.emplace_back(hz * 1.0035, 0.57 + 0.11 * n);
  }
  Saw* osc = oscillators.data();
  const size_t count = oscillators.size();
  Svf l, r;
  const double level = gain / std::sqrt(double(notes.size()));
  for (int i = 0; i < left.count; ++i) {
    const double t = i * DT;
    if (i % 32 == 0) {
      // The filter breathes with a slow sweep tied to the track's clock, not the note's.
      const double sweep = 900 + 700 * Sine((t0 + t) / 7.0);
      l.Set(sweep, 0.9);
      r.Set(sweep * 1.08, 0.9);
    }
    double sl = 0, sr = 0;
    for (size_t o = 0; o < count; o += 2) {
      sl += osc[o].Next();
      sr += osc[o + 1].Next();
    }
    l.Run(sl);
    r.Run(sr);
    const double env = Gate(t, length, attack, release) * level;
    left.Add(i, l.low * env);
    right.Add(i, r.low * env);
  }
}

void Pluck(StereoMix& mix, double t0, int note, double gain, double brightness, double pan) {
  const double seconds = 0.32, hz = MidiToHz(note);
  // Each side plays its own slightly detuned string, weighted toward `pan`.
  VoiceOut left(mix, t0, seconds, -1.0, 0.45), right(mix, t0, seconds, 1.0, 0.45);
  const double gainLeft = std::sqrt(0.5 * (1 - pan)) * 1.41421356, gainRight = std::sqrt(0.5 * (1 + pan)) * 1.41421356;
  const int total = FrameOf(seconds);
  Saw sawL(hz * 0.9975, 0.0), upperL(hz * 2.003, 0.5), sawR(hz * 1.0025, 0.41), upperR(hz * 1.997, 0.13);
  Svf filterL, filterR;
  Decay sweep(0.06), env(0.11);
  for (int i = 0; i < left.count; ++i) {
    if (i % 16 == 0) {
      filterL.Set(250 + brightness * 5000 * sweep.value, 1.4);
      filterR.Set(270 + brightness * 5300 * sweep.value, 1.4);
    }
    sweep.Next();
    filterL.Run(sawL.Next() + 0.3 * upperL.Next());
    filterR.Run(sawR.Next() + 0.3 * upperR.Next());
    const double e = env.Next() * Edges(i, total) * gain;
    left.Add(i, filterL.low * e * gainLeft);
    right.Add(i, filterR.low * e * gainRight);
  }
}

void Lead(StereoMix& mix, double t0, double length, int note, double gain) {
  const double release = 0.12, hz = MidiToHz(note);
  // The two detuned voices lean to either side: the line stays in the middle, with some width.
  VoiceOut left(mix, t0, length + release, -0.45, 0.4), right(mix, t0, length + release, 0.6, 0.4);
  Saw a(hz, 0.0), b(hz, 0.33);
  Svf filterA, filterB;
  Decay sweep(0.15);
  for (int i = 0; i < left.count; ++i) {
    const double t = i * DT;
    if (i % 16 == 0) {
      // Vibrato fades in after the note has spoken.
      const double depth = 0.004 * std::min(1.0, std::max(0.0, t - 0.15) / 0.2);
      const double vibrato = 1.0 + depth * Sine(5.5 * t);
      a.increment = hz * vibrato * 0.997 * DT;
      b.increment = hz * vibrato * 1.003 * DT;
      filterA.Set(1800 + 2200 * sweep.value, 1.2);
      filterB.Set(1900 + 2300 * sweep.value, 1.2);
    }
    sweep.Next();
    filterA.Run(a.Next());
    filterB.Run(b.Next());
    const double g = Gate(t, length, 0.012, release) * gain * 0.5;
    left.Add(i, filterA.low * g);
    right.Add(i, filterB.low * g);
  }
}

void Stab(StereoMix& mix, double t0, const std::vector<int>& notes, double gain) {
  const double seconds = 0.5;
  // One detuned set of saws a side.
  VoiceOut left(mix, t0, seconds, -0.8, 0.35), right(mix, t0, seconds, 0.8, 0.35);
  const int total = FrameOf(seconds);
  std::vector<Saw> oscillators;
  for (size_t n = 0; n < notes.size(); ++n) {
    oscillators.emplace_back(MidiToHz(notes[n]) * 0.998, 0.2 * n);
    oscillators.emplace_back(MidiToHz(notes[n]) * 1.002, 0.5 + 0.2 * n);
  }
  const double norm = 1.0 / std::sqrt(double(notes.size()));
  Svf filterL, filterR;
  Decay sweep(0.05), env(0.14);
  for (int i = 0; i < left.count; ++i) {
    if (i % 16 == 0) {
      filterL.Set(400 + 6000 * sweep.value, 1.5);
      filterR.Set(420 + 6300 * sweep.value, 1.5);
    }
    sweep.Next();
    double sl = 0, sr = 0;
    for (size_t o = 0; o < oscillators.size(); o += 2) {
      sl += oscillators[o].Next();
      sr += oscillators[o + 1].Next();
    }
    filterL.Run(sl * norm);
    filterR.Run(sr * norm);
    const double e = env.Next() * Edges(i, total) * gain;
    left.Add(i, filterL.low * e);
    right.Add(i, filterR.low * e);
  }
}

void Riser(StereoMix& mix, double t0, double length, double gain) {
  VoiceOut left(mix, t0, length, -0.5, 0.2), right(mix, t0, length, 0.5, 0.2);
  const int count = FrameOf(length);
  Svf filter;
  for (int i = 0; i < left.count; ++i) {
    const double x = double(i) / count;
    if (i % 32 == 0) filter.Set(300 * std::pow(30.0, x), 3.0);
    filter.Run(mix.Noise());
    const double env = x * x * std::min(1.0, (count - i) / (0.01 * SAMPLE_RATE)) * gain;
    // The noise wanders between the speakers as it climbs.
    const double swing = Sine(x * 3.2);
    left.Add(i, filter.band * env * (1 - swing) * 0.7);
    right.Add(i, filter.band * env * (1 + swing) * 0.7);
  }
}

void Boom(StereoMix& mix, double t0, double gain) {
  VoiceOut out(mix, t0, 0.9, 0.0, 0.2);
  const int total = FrameOf(0.9);
  Decay body(0.3), drop(0.09), burst(0.02);
  Svf crack;
  crack.Set(2500, 0.7);
  double phase = 0;
  for (int i = 0; i < out.count; ++i) {
    phase += (48.0 + 110.0 * drop.Next()) * DT;
    crack.Run(mix.Noise());
    const double v = Sine(phase) * body.Next() + (crack.band * 1.2 + crack.high * 0.5) * burst.Next();
    out.Add(i, std::tanh(v * 1.4) * Edges(i, total) * gain);
  }
}

void ApplyEcho(StereoMix& mix, double delay, double feedback) {
  const int d = FrameOf(delay);
  std::vector<float> bufferL(size_t(d), 0.0f), bufferR(size_t(d), 0.0f);
  double dampL = 0, dampR = 0;
  for (int i = 0; i < mix.Frames(); ++i) {
    const int k = i % d;
    const double outL = bufferL[k], outR = bufferR[k];
    // One-pole damping in the loop darkens every repeat; the channels swap on each pass.
    dampL += 0.35 * (outL - dampL);
    dampR += 0.35 * (outR - dampR);
    bufferL[k] = float(mix.sendLeft[i] + dampR * feedback);
    bufferR[k] = float(mix.sendRight[i] * 0.5 + dampL * feedback);
    mix.left[i] += float(outL * 0.6);
    mix.right[i] += float(outR * 0.6);
  }
}

namespace {

// A second-order section, direct form I.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double Run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

Biquad HighPass(double hz, double q) {
  const double w = 2 * PI * hz * DT, alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
  Biquad f;
  f.b0 = (1 + c) / 2 / a0;
  f.b1 = -(1 + c) / a0;
  f.b2 = (1 + c) / 2 / a0;
  f.a1 = -2 * c / a0;
  f.a2 = (1 - alpha) / a0;
  return f;
}

Biquad Peak(double hz, double q, double gainDb) {
  const double a = std::pow(10.0, gainDb / 40), w = 2 * PI * hz * DT, alpha = std::sin(w) / (2 * q);
  const double c = std::cos(w), a0 = 1 + alpha / a;
  Biquad f;
  f.b0 = (1 + alpha * a) / a0;
  f.b1 = -2 * c / a0;
  f.b2 = (1 - alpha * a) / a0;
  f.a1 = -2 * c / a0;
  f.a2 = (1 - alpha / a) / a0;
  return f;
}

// The two filters of BS.1770's K-weighting at the track's rate: a high shelf of +4 dB from about
// 1.7 kHz and the revised low-frequency B-curve high-pass at 38 Hz.
void KWeighting(Biquad& shelf, Biquad& highPass) {
  double k = std::tan(PI * 1681.974450955533 * DT), q = 0.7071752369554196;
  const double vh = std::pow(10.0, 3.999843853973347 / 20.0), vb = std::pow(vh, 0.4996667741545416);
  double a0 = 1 + k / q + k * k;
  shelf.b0 = (vh + vb * k / q + k * k) / a0;
  shelf.b1 = 2 * (k * k - vh) / a0;
  shelf.b2 = (vh - vb * k / q + k * k) / a0;
  shelf.a1 = 2 * (k * k - 1) / a0;
  shelf.a2 = (1 - k / q + k * k) / a0;
  k = std::tan(PI * 38.13547087602444 * DT);
  q = 0.5003270373238773;
  a0 = 1 + k / q + k * k;
  highPass.b0 = 1;
  highPass.b1 = -2;
  highPass.b2 = 1;
  highPass.a1 = 2 * (k * k - 1) / a0;
  highPass.a2 = (1 - k / q + k * k) / a0;
}

// Windowed-sinc taps that interpolate a signal at a quarter, half and three quarters of a sample
// past a sample, from the twelve samples around it.
constexpr int TAPS = 12;
struct Interpolator {
  double taps[3][TAPS];
  Interpolator() {
    for (int p = 0; p < 3; ++p) {
      const double offset = (p + 1) / 4.0;
      for (int j = 0; j < TAPS; ++j) {
        const double x = offset - (j - TAPS / 2 + 1);  // distance from sample i + j - 5
        const double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(PI * x) / (PI * x);
        const double window = 0.5 + 0.5 * std::cos(PI * x / (TAPS / 2 + 0.5));
        taps[p][j] = sinc * window;
      }
    }
  }
};
const Interpolator INTERPOLATOR;

// The true peak at each sample: the largest magnitude at it and in the three quarters after it,
// over both channels.
std::vector<float> PeakEnvelope(const std::vector<float>& left, const std::vector<float>& right) {
  const int n = int(left.size());
  std::vector<float> peaks(size_t(n), 0.0f);
  for (const std::vector<float>* channel : {&left, &right}) {
    const float* x = channel->data();
    for (int i = 0; i < n; ++i) {
      double m = std::fabs(x[i]);
      if (i >= TAPS / 2 - 1 && i + TAPS / 2 < n) {
        const float* base = x + i - (TAPS / 2 - 1);
        for (int p = 0; p < 3; ++p) {
          double y = 0;
          for (int j = 0; j < TAPS; ++j) y += base[j] * INTERPOLATOR.taps[p][j];
          m = std::max(m, std::fabs(y));
        }
      }
      peaks[size_t(i)] = std::max(peaks[size_t(i)], float(m));
    }
  }
  return peaks;
}

// A gain per sample that keeps every true peak, once the signal is scaled by `level`, at or below
// `ceiling`: the smallest gain any peak
// within `reach` samples asks for, averaged over the same reach (so the gain is already down when
// a peak arrives and no faster than the average allows), then released slowly.
std::vector<float> LimiterGain(const std::vector<float>& peaks, double level, double ceiling) {
  const int n = int(peaks.size()), reach = 64;
  std::vector<double> wanted(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double peak = peaks[size_t(i)] * level;
    wanted[size_t(i)] = peak > ceiling ? ceiling / peak : 1.0;
  }
  // Sliding minimum over [i - reach, i + reach] with a queue of rising values.
  std::vector<double> least(static_cast<size_t>(n));
  std::deque<int> queue;
  for (int i = 0, next = 0; i < n; ++i) {
    for (; next < n && next <= i + reach; ++next) {
      while (!queue.empty() && wanted[size_t(queue.back())] >= wanted[size_t(next)]) queue.pop_back();
      queue.push_back(next);
    }
    while (queue.front() < i - reach) queue.pop_front();
    least[size_t(i)] = wanted[size_t(queue.front())];
  }
  std::vector<float> gain(static_cast<size_t>(n));
  const double release = 1.0 - std::exp(-DT / 0.08);
  // The window before the first sample holds gains of 1.
  double sum = 2 * reach + 1, held = 1.0;
  for (int i = -reach; i < n; ++i) {
    const int enter = i + reach, leave = i - reach - 1;
    if (enter < n) sum += least[size_t(enter)];
    else sum += 1.0;
    if (leave >= 0) sum -= least[size_t(leave)];
    else sum -= 1.0;
    if (i < 0) continue;
    const double average = std::min(1.0, sum / (2 * reach + 1));
    held = std::min(average, held + (1.0 - held) * release);
    gain[size_t(i)] = float(held);
  }
  return gain;
}

}  // namespace

double IntegratedLoudness(const std::vector<float>& left, const std::vector<float>& right) {
  const int n = int(left.size()), hop = SAMPLE_RATE / 10;
  // Mean square of the K-weighted channels per 100 ms; a block is four of them.
  std::vector<double> quarters;
  for (const std::vector<float>* channel : {&left, &right}) {
    Biquad shelf, highPass;
    KWeighting(shelf, highPass);
    std::vector<double> sums(size_t(n / hop), 0.0);
    for (int i = 0; i < int(sums.size()) * hop; ++i) {
      const double y = highPass.Run(shelf.Run((*channel)[size_t(i)]));
      sums[size_t(i / hop)] += y * y / hop;
    }
    if (quarters.empty()) quarters.assign(sums.size(), 0.0);
    for (size_t q = 0; q < sums.size(); ++q) quarters[q] += sums[q];
  }
  std::vector<double> blocks;
  for (size_t q = 3; q < quarters.size(); ++q) blocks.push_back((quarters[q - 3] + quarters[q - 2] + quarters[q - 1] + quarters[q]) / 4);
  auto lufs = [](double power) { return -0.691 + 10 * std::log10(std::max(power, 1e-20)); };
  auto gatedMean = [&](double threshold) {
    double sum = 0;
    int count = 0;
    for (double b : blocks) {
      if (lufs(b) > threshold) {
        sum += b;
        ++count;
      }
    }
    return count ? sum / count : 0.0;
  };
  const double absolute = gatedMean(-70.0);
  return lufs(gatedMean(lufs(absolute) - 10.0));
}

double TruePeak(const std::vector<float>& left, const std::vector<float>& right) {
  const std::vector<float> peaks = PeakEnvelope(left, right);
  return peaks.empty() ? 0.0 : *std::max_element(peaks.begin(), peaks.end());
}

std::vector<int16_t> Master(StereoMix& mix, double lufs, double ceilingDb) {
  // DC and rumble out (fourth-order Butterworth at 35 Hz), presence in.
  for (std::vector<float>* channel : {&mix.left, &mix.right}) {
    Biquad low1 = HighPass(35, 0.5412), low2 = HighPass(35, 1.3066), presence = Peak(3500, 0.7, 3.0);
    for (float& x : *channel) x = float(presence.Run(low2.Run(low1.Run(x))));
  }
  // Level and limit, then level again for what the limiter took. True peaks scale with the level,
  // so they are found once.
  const double ceiling = std::pow(10.0, ceilingDb / 20);
  const std::vector<float> peaks = PeakEnvelope(mix.left, mix.right);
  std::vector<float> left, right;
  double level = std::pow(10.0, (lufs - IntegratedLoudness(mix.left, mix.right)) / 20);
  for (int round = 0; round < 2; ++round) {
    const std::vector<float> limit = LimiterGain(peaks, level, ceiling);
    left = mix.left;
    right = mix.right;
    for (size_t i = 0; i < left.size(); ++i) {
      left[i] *= float(level * limit[i]);
      right[i] *= float(level * limit[i]);
    }
    level *= std::pow(10.0, (lufs - IntegratedLoudness(left, right)) / 20);
  }
  std::vector<int16_t> out(left.size() * 2);
  for (size_t i = 0; i < left.size(); ++i) {
    out[2 * i] = int16_t(std::clamp(std::lround(left[i] * 32767.0), -32767l, 32767l));
    out[2 * i + 1] = int16_t(std::clamp(std::lround(right[i] * 32767.0), -32767l, 32767l));
  }
  return out;
}
