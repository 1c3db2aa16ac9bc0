// Sequential readers over a MemChunk: the next bytes of it, and the next text line of it.
#pragma once

#include <cstdint>

#include "base/mem_chunk.h"

// Copies up to n bytes from the chunk's read position into dest and advances the position by the
// number copied, which goes to *count (count may be null). A short read is not an error: at the end
// of the chunk fewer bytes, then none, are copied.
void ReadMem(MemChunk& chunk, void* dest, int32_t n, int32_t* count);

// Cuts the next line out of the chunk into buffer (max bytes). The byte before the line feed (the
// carriage return of a CR LF pair) becomes the terminating zero, so the line holds i - 1 characters
// where i, the index of the line feed, goes to *length (count may be null). The read position moves
// to just after the line feed. A line feed at index 0 gives an empty line and length 0.
// A last line without a line feed that fits the buffer is taken whole: n characters, length n + 1.
// A line that does not fit, or nothing left to read: "ReadMemLine error!\n" and the program ends.
void ReadMemLine(MemChunk& chunk, char* buffer, int32_t max, int32_t* length);
