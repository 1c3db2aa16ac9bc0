// Ogg Vorbis encoding of the show's music with libvorbis, the same bytes on every run.
#pragma once

#include <cstdint>
#include <vector>

// The fixed settings of the pack's music: variable bit rate at this quality (about 130 kbit/s for
// the show's stereo track) in a logical stream of this serial number.
constexpr float OGG_QUALITY = 0.5f;
constexpr int OGG_STREAM_SERIAL = 0x71763200;

// A whole Ogg Vorbis file of 16-bit stereo samples (interleaved left, right) at `rate`; it decodes
// to exactly as many sample frames as given. Empty when the encoder refuses the settings.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& interleaved, int rate);
