// Shared pieces of the fuzz targets: outside bytes as a MemChunk, and fatal exits turned into a
// clean rejection that returns to the fuzz entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "base/fatal.h"
#include "base/mem_chunk.h"

namespace fuzz {

// Thrown by the exit hook in place of ending the process. A throw (rather than a long jump) runs
// the destructors of every C++ frame it leaves, so an aborted load frees what it owned and leak
// detection stays on for every target.
struct ProgramExit {
  int code;
};

[[noreturn]] inline void ThrowingExitHook(int code) { throw ProgramExit{code}; }

// Runs one load; a fatal data error that would end the program counts as a rejection. Any exit
// code other than the two that fatal data errors use is a fault in the loader.
template <typename Load>
void RunGuarded(Load&& load) {
  SetExitHook(ThrowingExitHook);
  try {
    load();
  } catch (const ProgramExit& exit) {
    if (exit.code != EXIT_FATAL_DATA && exit.code != EXIT_XML_ERROR) __builtin_trap();
  }
}

inline MemChunk ChunkOf(const uint8_t* data, size_t size, const char* name) {
  MemChunk chunk;
  chunk.name = name;
  // An empty file still has a buffer, as the data archive gives one.
  chunk.data = std::make_unique<uint8_t[]>(size > 0 ? size : 1);
  if (size > 0) std::memcpy(chunk.data.get(), data, size);
  chunk.size = static_cast<int32_t>(size);
  return chunk;
}

inline uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace fuzz
