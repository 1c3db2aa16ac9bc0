// Writing pictures to PNG files through libpng: any Image, or the whole screen buffer.
#pragma once

#include <cstdint>
#include <cstdio>

#include "image/image.h"

// Writes the image to an open file as an 8-bit PNG: RGBA when image.hasAlpha, otherwise RGB with
// the alpha byte of every pixel dropped. compressionLevel is zlib's, 0 (fastest) to 9 (smallest).
// Returns false when the image is empty or libpng or the file reports an error.
bool WritePng(std::FILE* file, const Image& image, int compressionLevel = 6);

// The same to the file at path, created or replaced.
bool WritePng(const char* path, const Image& image, int compressionLevel = 6);

// The WIDTH x SCREEN_HEIGHT screen buffer as it is shown: an RGB picture, alpha dropped.
bool WriteScreenPng(std::FILE* file, const uint32_t* screen, int compressionLevel = 6);
