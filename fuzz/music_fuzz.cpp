// Fuzz target: the music started on the input with SDL's dummy audio driver, then stopped.
#include <SDL.h>

#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "platform/music.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // No sound card is needed: the dummy driver consumes the samples.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunGuarded([&] {
    MusicReset();
    const int started = MusicStart(fuzz::ChunkOf(data, size, "fuzz.mus"));
    if (started != (size > 0 ? 1 : 0)) __builtin_trap();
    MusicPlay();
    MusicSeek(1.0);
    MusicStop();
  });
  return 0;
}
