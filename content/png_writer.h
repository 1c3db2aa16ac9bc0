// PNG encoding of pictures into memory with libpng, the same bytes on every run.
#pragma once

#include <cstdint>
#include <vector>

#include "content/picture.h"

// RGBA (colour type 6) when the picture has alpha, otherwise RGB (colour type 2); 8 bits a channel.
std::vector<uint8_t> EncodePng(const Picture& picture);
