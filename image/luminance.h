// The mean relative luminance of a picture in linear light, counted per colour channel, and what a
// fade toward one colour does to it.
#pragma once

#include <cstddef>
#include <cstdint>

// sRGB-encoded byte (0-255) to linear light (0-1).
double LinearLight(int value);

// How many pixels of a picture hold each value of red, green and blue. The mean relative
// luminance depends on nothing else, so it can be worked out from the counts for any change
// that maps each channel's values on their own (a fade toward a colour) without touching the
// pixels again.
struct ChannelCounts {
  static constexpr int RED = 0, GREEN = 1, BLUE = 2;
  uint32_t counts[3][256] = {};
  uint32_t pixels = 0;
};

// Counts the n pixels (ARGB, the alpha byte ignored). Returns true when they are all of one colour.
bool CountChannels(const uint32_t* pixels, size_t n, ChannelCounts& out);

// The mean of 0.2126 R + 0.7152 G + 0.0722 B over the counted pixels, each channel in linear
// light; 0 for no pixels.
double MeanLuminance(const ChannelCounts& counts);

// The counts the picture has after FadeToColour(picture, amount, colour): every channel value v
// becomes (v * a + c * (255 - a)) >> 8 with a = amount's low 8 bits and c the colour's channel.
void FadeCounts(const ChannelCounts& in, int amount, uint32_t colour, ChannelCounts& out);

// MeanLuminance of the faded counts, without making them.
double MeanLuminanceFaded(const ChannelCounts& counts, int amount, uint32_t colour);
