// MemChunk: one file's bytes in memory with its name, size and a read position; move-only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The receiver of a chunk owns its bytes: a chunk can be moved, never copied. Loaders free the
// bytes once parsed (data.reset()); the music keeps them for the whole run.
struct MemChunk {
  std::string name;                  // the requested file name, kept whole
  std::unique_ptr<uint8_t[]> data;   // size bytes; null when the file was not found
  int32_t size = 0;                  // 0 when the file was not found
  int32_t pos = 0;                   // read cursor of the sequential readers

  MemChunk() = default;
  MemChunk(MemChunk&&) = default;
  MemChunk& operator=(MemChunk&&) = default;
  MemChunk(const MemChunk&) = delete;
  MemChunk& operator=(const MemChunk&) = delete;
};
