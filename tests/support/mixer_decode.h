// Test helper: a sound file decoded whole by SDL_mixer, as the show's mixer decodes it for
// playback, on SDL's silent "dummy" audio device.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/scoped_env.h"

namespace testsupport {

constexpr int MIXER_RATE = 44100;

struct DecodedSound {
  std::vector<int16_t> samples;  // 44100 Hz, interleaved left, right
  std::string error;             // why nothing was decoded; empty when it was
  size_t Frames() const { return samples.size() / 2; }
};

inline DecodedSound DecodeWithMixer(const uint8_t* data, size_t size) {
  DecodedSound out;
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    out.error = SDL_GetError();
    return out;
  }
  if (Mix_OpenAudio(MIXER_RATE, AUDIO_S16SYS, 2, 1024) != 0) {
    out.error = Mix_GetError();
  } else {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(data, int(size)), 1);
    if (rate != MIXER_RATE || format != AUDIO_S16SYS || channels != 2) {
      out.error = "the mixer did not open at 44100 Hz, 16-bit stereo";
    } else if (chunk == nullptr) {
      out.error = Mix_GetError();
    } else {
      out.samples.resize(chunk->alen / 2);
      std::memcpy(out.samples.data(), chunk->abuf, out.samples.size() * 2);
    }
    if (chunk != nullptr) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return out;
}

inline DecodedSound DecodeWithMixer(const std::vector<uint8_t>& bytes) {
  return DecodeWithMixer(bytes.data(), bytes.size());
}

}  // namespace testsupport
