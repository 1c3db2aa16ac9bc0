// A mix of two pictures in linear light, so that the mean luminance of any area of the mix lies
// between the two pictures' means in proportion to the weight.
#pragma once

#include <cstddef>
#include <cstdint>

// Weights are in units of 1/MIX_ONE.
constexpr int MIX_ONE = 4096;

// out = a + (b - a) x weight / MIX_ONE per channel, in linear light, encoded back to the nearest
// byte; alpha from b. Weight 0 gives a and MIX_ONE gives b, bit for bit. Any area's mean luminance
// is within MIX_LUMINANCE_ERROR of the proportional mix of the two pictures' means.
void MixLinear(const uint32_t* a, const uint32_t* b, size_t n, int weight, uint32_t* out);
constexpr double MIX_LUMINANCE_ERROR = 0.005;
