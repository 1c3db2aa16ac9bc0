// FNV-1a 64 of a block of bytes: the digest by which files read and pictures rendered are compared.
#pragma once

#include <cstddef>
#include <cstdint>

inline uint64_t Fnv1a64(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint64_t hash = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}
