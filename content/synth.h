// The instruments of the show's music: drums, bass, pads, plucks, leads, stabs and risers,
// each note rendered with its own envelope straight into a stereo mix.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "content/rng.h"

constexpr int SAMPLE_RATE = 44100;

// Two float channels plus a send bus that feeds the echo; times are in seconds of the track.
struct StereoMix {
  std::vector<float> left, right, sendLeft, sendRight;
  Rng noise{0x5EED};

  // Moments of the score's grid that stand for a cue of the show, each with the cue's own time,
  // both ascending: the score's time is bent through them (linearly between them), so a note
  // written for such a grid moment starts on the cue and the hit sounds on the very frame the
  // picture reacts, and the notes between two cues keep their order and spacing.
  std::vector<std::pair<double, double>> moves;

  explicit StereoMix(double seconds);
  int Frames() const { return int(left.size()); }
  double Noise() { return (noise.Next() >> 8) * (2.0 / 16777216.0) - 1.0; }
  // Where a note written for moment t of the score starts in the track.
  double Place(double t) const;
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
// A deep drop in pitch with a noise burst on top: the blow under the show's biggest accents.
void Boom(StereoMix& mix, double t, double gain);

// Runs the send bus through a filtered ping-pong echo of `delay` seconds into the mix.
void ApplyEcho(StereoMix& mix, double delay, double feedback);
// Integrated loudness of a stereo signal in LUFS (ITU-R BS.1770: K-weighting, 400 ms blocks,
// absolute and relative gates).
double IntegratedLoudness(const std::vector<float>& left, const std::vector<float>& right);
// The largest magnitude of the signal between its samples as well (4x oversampled), full scale 1.0.
double TruePeak(const std::vector<float>& left, const std::vector<float>& right);
// Removes DC and rumble (high-pass at 35 Hz), lifts the presence band around 3.5 kHz, levels the mix
// to `lufs` integrated loudness and limits it so that its true peak stays below `ceilingDb` dBTP;
// returns interleaved 16-bit samples.
std::vector<int16_t> Master(StereoMix& mix, double lufs, double ceilingDb);
