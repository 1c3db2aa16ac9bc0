// PNG decoding into ARGB images.
#pragma once

#include "image/image.h"
#include "base/mem_chunk.h"

// Larger sides are refused before anything is allocated.
constexpr int PNG_MAX_SIDE = 8192;
// Largest buffer libpng may take for one chunk: a chunk's length field is believed up to 2 GiB
// otherwise, and honest chunks are far smaller.
constexpr unsigned PNG_MAX_CHUNK_BYTES = 8u << 20;

// Decodes a whole PNG file held in the chunk into 32-bit ARGB pixels. Any failure (not a PNG,
// corrupt or truncated data, a side above PNG_MAX_SIDE) prints the chunk's name on standard output
// and gives an empty image. hasAlpha is 1 when the decoded pixels carry alpha (colour types 4 and 6,
// or a palette or grey image with a transparency chunk). Frees the chunk's bytes.
Image DecodePng(MemChunk chunk);
