// Files as the data archive hands them out, made from bytes in memory: a file that was found (an
// empty one still has a buffer) and a file that was not.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/mem_chunk.h"

namespace testsupport {

inline MemChunk ChunkFromBytes(std::span<const uint8_t> bytes, std::string name = "test.bin") {
  MemChunk chunk;
  chunk.name = std::move(name);
  chunk.data = std::make_unique<uint8_t[]>(bytes.size());
  if (!bytes.empty()) std::memcpy(chunk.data.get(), bytes.data(), bytes.size());
  chunk.size = static_cast<int32_t>(bytes.size());
  return chunk;
}

inline MemChunk ChunkFromBytes(std::string_view bytes, std::string name = "test.bin") {
  return ChunkFromBytes(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), std::move(name));
}

// No data and size 0, as the archive answers for a name it does not hold.
inline MemChunk MissingChunk(std::string name = "test.bin") {
  MemChunk chunk;
  chunk.name = std::move(name);
  return chunk;
}

}  // namespace testsupport
