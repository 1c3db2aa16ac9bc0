// Fuzz target: a chunk cut into lines by ReadMemLine until it ends or a line is refused.
#include <vector>

#include "fuzz/fuzz_support.h"
#include "base/mem_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the buffer size, from one byte up to the scene loader's 1024.
  const int32_t max = 1 + int32_t(data[0]) * 4;
  MemChunk chunk = fuzz::ChunkOf(data + 1, size - 1, "lines.txt");
  // Exactly max bytes on the heap: ASan sees any write beyond them.
  std::vector<char> buffer(static_cast<size_t>(max));
  fuzz::RunGuarded([&] {
    while (chunk.pos < chunk.size) {
      const int32_t before = chunk.pos;
      int32_t length = -1;
      ReadMemLine(chunk, buffer.data(), max, &length);
      // Every line is terminated inside the buffer and the position only moves forward.
      if (length < 0 || length > max) __builtin_trap();
      if (std::memchr(buffer.data(), '\0', size_t(max)) == nullptr) __builtin_trap();
      if (chunk.pos <= before && chunk.pos < chunk.size) __builtin_trap();
      if (chunk.pos > chunk.size) __builtin_trap();
    }
  });
  return 0;
}
