// The instruments of the show's music: drums, bass, pads, plucks, leads, stabs and risers,
// each note rendered with its own envelope straight into a stereo mix.
#pragma once

#include <cstdint>
#include <vector>

#include "content/rng.h"

constexpr int SAMPLE_RATE = 44100;

// Two float channels plus a send bus that feeds the echo; times are in seconds of the track.
struct StereoMix {
  std::vector<float> left, right, sendLeft, sendRight;
  Rng noise{0x5EED};

  explicit StereoMix(double seconds);
  int Frames() const { return int(left.size()); }
  // Adds a sample at frame i with pan -1 (left) .. 1 (right), and `send` of it to the echo bus.
  void Put(int i, double value, double pan, double send = 0.0);
  double Noise() { return (noise.Next() >> 8) * (2.0 / 16777216.0) - 1.0; }
};

double MidiToHz(double note);

void Kick(StereoMix& mix, double t, double gain);
void Snare(StereoMix& mix, double t, double gain);
void Clap(StereoMix& mix, double t, double gain);
void HiHat(StereoMix& mix, double t, double gain, bool open, double pan);
void Crash(StereoMix& mix, double t, double gain);
void Bass(StereoMix& mix, double t, double length, int note, double gain, double brightness);
void Pad(StereoMix& mix, double t, double length, const std::vector<int>& notes, double gain);
void Pluck(StereoMix& mix, double t, int note, double gain, double brightness, double pan);
void Lead(StereoMix& mix, double t, double length, int note, double gain);
void Stab(StereoMix& mix, double t, const std::vector<int>& notes, double gain);
void Riser(StereoMix& mix, double t, double length, double gain);

// Runs the send bus through a filtered ping-pong echo of `delay` seconds into the mix.
void ApplyEcho(StereoMix& mix, double delay, double feedback);
// Removes DC, levels the mix and limits it softly so that no sample passes `peak` (of full
// scale 1.0); returns interleaved 16-bit samples.
std::vector<int16_t> Master(StereoMix& mix, double peak);
