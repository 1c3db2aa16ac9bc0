// The show's music: a 120-second track composed and synthesised in code, packed as "qv2.ogg".
#pragma once

#include <cstdint>
#include <vector>

constexpr double MUSIC_LENGTH = 120.0;  // seconds
constexpr double BEAT = 0.35;           // seconds a beat, about 171 beats a minute
constexpr double BAR = 4 * BEAT;

// Where the master's limiter holds the true peak, in dBTP: below the -1 dBTP a player may reach,
// with room for the overshoot of the lossy coding.
constexpr double MASTER_CEILING_DB = -2.8;

// The mastered track: 44.1 kHz, 16-bit stereo samples, interleaved left, right.
std::vector<int16_t> SynthesiseMusic();
// The track as the pack holds it: a whole Ogg Vorbis file.
std::vector<uint8_t> ComposeMusic();
