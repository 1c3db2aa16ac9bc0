// Writing an ARGB picture to an 8-bit RGB PNG file (the alpha byte is not part of the picture).
#pragma once

#include <cstdint>

// Writes width x height pixels (alpha in bits 24-31, row after row with no padding) to path.
// Returns false, with nothing left half-written at path, when the file cannot be written.
bool WritePng(const char* path, const uint32_t* argb, int width, int height);
