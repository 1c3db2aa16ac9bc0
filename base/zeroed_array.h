// Large arrays whose first value is all zero bytes, taken as zeroed pages from the system.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

template <typename T>
using ZeroedArray = std::unique_ptr<T[], FreeDeleter>;

// count records of T with every byte zero. A large block comes as fresh pages that the system has
// zeroed already and that cost nothing until first written, where filling it would touch every page
// at start-up. Throws std::bad_alloc when memory runs out, as make_unique does.
template <typename T>
ZeroedArray<T> MakeZeroedArray(size_t count) {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "records that begin their life as plain bytes");
  void* block = std::calloc(count, sizeof(T));
  if (block == nullptr) throw std::bad_alloc();
  return ZeroedArray<T>(static_cast<T*>(block));
}
