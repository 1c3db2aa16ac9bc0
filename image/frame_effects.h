// Whole-frame effects: the radial smear toward a centre point and the fade toward the negative.
#pragma once

#include <cstdint>

#include "image/blit.h"
#include "image/image.h"

// Smears the image in place toward (cx, cy): each visited pixel P := (P * a + S * (255 - a)) >> 8
// on all four bytes (a = the low 8 bits), S being the pixel it is pulled from, step (16.16) the
// pull per pixel of distance. Rows are found through frameBufferState.rowOffsets for FrameBuffer
// and from the image's width for any other image. A centre outside the image or a step outside
// 0..65535 does nothing, so no read or write can leave the image.
void RadialSmear(Image image, int cx, int cy, int step, int a);

// Mixes every pixel's colour with its negative, c = amount's low 8 bits the weight of the negative:
// v := (v * (255 - c) + (255 - v) * c) >> 8 on red, green and blue; alpha unchanged.
void InvertFade(Image image, int amount);

// The smear kernels; both need 0 <= cx < width, 0 <= cy < height, 0 <= step < 65536 and
// rowOffsets[y] = y * width. The reference walks pixel by pixel; the fast form gives the same bytes
// with row blends of the given kernels.
void RadialSmearReference(uint32_t* pixels, const int32_t* rowOffsets, int width, int height,
                          int cx, int cy, int step, int a);
void RadialSmearFast(uint32_t* pixels, const int32_t* rowOffsets, int width, int height, int cx,
                     int cy, int step, int a, const BlendKernels& kernels);
