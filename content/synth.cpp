// Oscillators, filters and envelopes, and the instruments built from them.
#include "content/synth.h"

#include <algorithm>
#include <cmath>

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
    const int first = std::clamp(FrameOf(t0), 0, mix.Frames());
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

void StereoMix::Put(int i, double value, double pan, double send) {
  if (i < 0 || i >= Frames()) return;
  const double l = std::sqrt(0.5 * (1 - pan)), r = std::sqrt(0.5 * (1 + pan));
  left[i] += float(value * l);
  right[i] += float(value * r);
  if (send > 0) {
    sendLeft[i] += float(value * l * send);
    sendRight[i] += float(value * r * send);
  }
}

double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

void Kick(StereoMix& mix, double t0, double gain) {
  VoiceOut out(mix, t0, 0.42, 0.0, 0.0);
  const int total = FrameOf(0.42);
  Decay body(0.17), sweep(0.028), click(0.004), snap(0.0025);
  double phase = 0;
  for (int i = 0; i < out.count; ++i) {
    phase += (44.0 + 150.0 * sweep.Next() + 40.0 * click.Next()) * DT;
    double v = Sine(phase) * body.Next();
    const double s = snap.Next();
    if (s > 1e-4) v += mix.Noise() * s * 0.35;
    // A soft knee keeps the boom round when it is driven.
    v *= 1.6 * Edges(i, total);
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
    sub += hz * 0.5 * DT;
    filter.Run(saw.Next() * 0.6 + detuned.Next() * 0.4);
    const double v = filter.low * 0.8 + Sine(sub) * 0.6;
    out.Add(i, v * Gate(t, length, 0.003, release) * gain);
  }
}

void Pad(StereoMix& mix, double t0, double length, const std::vector<int>& notes, double gain) {
  const double attack = 0.35, release = 0.8;
  VoiceOut left(mix, t0, length + release, -0.6, 0.25), right(mix, t0, length + release, 0.6, 0.25);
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
  VoiceOut out(mix, t0, seconds, pan, 0.45);
  const int total = FrameOf(seconds);
  Saw saw(hz, 0.0), upper(hz * 2.003, 0.5);
  Svf filter;
  Decay sweep(0.06), env(0.11);
  for (int i = 0; i < out.count; ++i) {
    if (i % 16 == 0) filter.Set(250 + brightness * 5000 * sweep.value, 1.4);
    sweep.Next();
    filter.Run(saw.Next() + 0.3 * upper.Next());
    out.Add(i, filter.low * env.Next() * Edges(i, total) * gain);
  }
}

void Lead(StereoMix& mix, double t0, double length, int note, double gain) {
  const double release = 0.12, hz = MidiToHz(note);
  VoiceOut out(mix, t0, length + release, 0.15, 0.4);
  Saw a(hz, 0.0), b(hz, 0.33);
  Svf filter;
  Decay sweep(0.15);
  for (int i = 0; i < out.count; ++i) {
    const double t = i * DT;
    if (i % 16 == 0) {
      // Vibrato fades in after the note has spoken.
      const double depth = 0.004 * std::min(1.0, std::max(0.0, t - 0.15) / 0.2);
      const double vibrato = 1.0 + depth * Sine(5.5 * t);
      a.increment = hz * vibrato * 0.997 * DT;
      b.increment = hz * vibrato * 1.003 * DT;
      filter.Set(1800 + 2200 * sweep.value, 1.2);
    }
    sweep.Next();
    filter.Run(a.Next() + b.Next());
    out.Add(i, filter.low * Gate(t, length, 0.012, release) * gain * 0.5);
  }
}

void Stab(StereoMix& mix, double t0, const std::vector<int>& notes, double gain) {
  const double seconds = 0.5;
  VoiceOut out(mix, t0, seconds, 0.0, 0.35);
  const int total = FrameOf(seconds);
  std::vector<Saw> oscillators;
  for (size_t n = 0; n < notes.size(); ++n) {
    oscillators.emplace_back(MidiToHz(notes[n]) * 0.998, 0.2 * n);
    oscillators.emplace_back(MidiToHz(notes[n]) * 1.002, 0.5 + 0.2 * n);
  }
  const double norm = 1.0 / std::sqrt(double(oscillators.size()));
  Svf filter;
  Decay sweep(0.05), env(0.14);
  for (int i = 0; i < out.count; ++i) {
    if (i % 16 == 0) filter.Set(400 + 6000 * sweep.value, 1.5);
    sweep.Next();
    double s = 0;
    for (Saw& o : oscillators) s += o.Next();
    filter.Run(s * norm);
    out.Add(i, filter.low * env.Next() * Edges(i, total) * gain);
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

std::vector<int16_t> Master(StereoMix& mix, double peak) {
  double dcL = 0, dcR = 0, prevL = 0, prevR = 0, loudest = 1e-9;
  for (int i = 0; i < mix.Frames(); ++i) {
    // First-order DC blocker.
    const double l = mix.left[i], r = mix.right[i];
    dcL = l - prevL + 0.9995 * dcL;
    dcR = r - prevR + 0.9995 * dcR;
    prevL = l;
    prevR = r;
    mix.left[i] = float(dcL);
    mix.right[i] = float(dcR);
    loudest = std::max({loudest, std::fabs(dcL), std::fabs(dcR)});
  }
  // Drum peaks stand far above the body of the music: the level is set so that the loudest
  // sample would reach 1.5 times `peak`, and a soft knee above `knee` folds the peaks under `peak`.
  const double scale = 1.5 * peak / loudest, knee = 0.6 * peak;
  auto limit = [=](double x) {
    const double a = std::fabs(x * scale);
    const double y = a < knee ? a : knee + (peak - knee) * std::tanh((a - knee) / (peak - knee));
    return (x < 0 ? -y : y) * 32767.0;
  };
  std::vector<int16_t> out(size_t(mix.Frames()) * 2);
  for (int i = 0; i < mix.Frames(); ++i) {
    out[2 * size_t(i)] = int16_t(std::lround(limit(mix.left[i])));
    out[2 * size_t(i) + 1] = int16_t(std::lround(limit(mix.right[i])));
  }
  return out;
}
