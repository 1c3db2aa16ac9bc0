// Sequential readers over a MemChunk: the next bytes of it, and the next text line of it.
#include "base/mem_reader.h"

#include <cstdio>
#include <cstring>

#include "base/fatal.h"

void ReadMem(MemChunk& chunk, void* dest, int32_t n, int32_t* count) {
  int32_t copied = 0;
  if (chunk.data != nullptr && n > 0 && chunk.pos >= 0 && chunk.pos < chunk.size) {
    const int32_t remaining = chunk.size - chunk.pos;
    copied = n < remaining ? n : remaining;
    std::memcpy(dest, chunk.data.get() + chunk.pos, static_cast<size_t>(copied));
    chunk.pos += copied;
  }
  if (count != nullptr) *count = copied;
}

void ReadMemLine(MemChunk& chunk, char* buffer, int32_t max, int32_t* length) {
  const int32_t start = chunk.pos;
  int32_t got = 0;
  ReadMem(chunk, buffer, max, &got);

  const void* feed = got > 0 ? std::memchr(buffer, '\n', static_cast<size_t>(got)) : nullptr;
  if (feed == nullptr) {
    if (got == 0 || got >= max) {
      std::printf("ReadMemLine error!\n");
      std::fflush(stdout);
      ExitProgram(EXIT_FATAL_DATA);
    }
    // The chunk's last line has no line feed but fits: it is taken whole, as if one followed.
    buffer[got] = '\0';
    if (length != nullptr) *length = got + 1;
    return;
  }

  const int32_t i = static_cast<int32_t>(static_cast<const char*>(feed) - buffer);
  // The byte before the line feed (the CR) ends the line; at index 0 there is none, and the line
  // feed itself becomes the terminator of the empty line.
  buffer[i > 0 ? i - 1 : 0] = '\0';
  chunk.pos = start + i + 1;
  if (length != nullptr) *length = i;
}
