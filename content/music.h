// The show's music "qv2.wav": a 120-second track composed and synthesised in code.
#pragma once

#include <cstdint>
#include <vector>

constexpr double MUSIC_LENGTH = 120.0;  // seconds
constexpr double BEAT = 0.35;           // seconds a beat, about 171 beats a minute
constexpr double BAR = 4 * BEAT;

// The whole WAV file: RIFF header, 44.1 kHz, 16-bit, stereo PCM.
std::vector<uint8_t> ComposeMusic();
