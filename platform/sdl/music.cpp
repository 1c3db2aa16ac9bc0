// Music playback on SDL2_mixer: the show's track played once from its bytes in memory, started paused.
#include "platform/music.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/sdl/ogg_trim.h"

namespace {

struct MusicState {
  MemChunk chunk;               // the track's bytes, read by the mixer until MusicStop
  Mix_Music* stream = nullptr;  // the decoder over chunk.data
  int channel = 0;              // 1 while started, -1 after a failed start, 0 before any start
  bool audioOpen = false;       // the audio subsystem and the mixer's device are open
  bool audioEnabled = true;
  bool playing = false;         // MusicPlay was called
  bool held = false;            // the viewer paused the show

  MusicState() = default;
  MusicState& operator=(MusicState&&) = default;
  // The program can end while the track plays (a fatal error's exit, any exit handler): the
  // mixer's thread must be stopped before the bytes it decodes from are freed, so the state ends
  // as MusicStop ends a track, never by freeing the chunk first.
  ~MusicState();
};
MusicState music;

constexpr int MIX_RATE = 44100;
constexpr int MIX_BUFFER_FRAMES = 1024;

// Stands in for the mixer's own music playback while the track is being started: the device is
// already running, and this keeps it silent until the track is safely paused.
void SDLCALL HoldMusic(void*, Uint8*, int) {}

bool OpenAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "No audio (%s): the show runs silent\n", SDL_GetError());
    return false;
  }
  if (Mix_OpenAudio(MIX_RATE, MIX_DEFAULT_FORMAT, 2, MIX_BUFFER_FRAMES) != 0) {
    std::fprintf(stderr, "No audio device (%s): the show runs silent\n", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  music.audioOpen = true;
  return true;
}

void CloseAudio() {
  if (!music.audioOpen) return;
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  music.audioOpen = false;
}

uint32_t Le(const uint8_t* p, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

// The mixer's WAV reader keeps a file's channel count in 8 bits and SDL's converter divides by
// it: a WAV file declaring 0 or 256 channels would end the program with a division by zero.
// Such a file is refused before it reaches the mixer.
bool WavChannelCountUnusable(const uint8_t* data, int32_t size) {
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    return false;
  }
  for (int64_t pos = 12; pos + 8 <= size;) {
    const uint32_t length = Le(data + pos + 4, 4);
    if (std::memcmp(data + pos, "fmt ", 4) == 0) {
      if (pos + 12 > size) return false;
      const uint32_t channels = Le(data + pos + 10, 2);
      return channels == 0 || channels > 255;
    }
    pos += 8 + int64_t(length) + (length & 1);
  }
  return false;
}

void FailStart() {
  std::printf("Error in music!\n");
  std::printf("%s\n", Mix_GetError());
  std::fflush(stdout);
  std::fprintf(stderr, "%s: the music cannot be played: the show runs silent\n", music.chunk.name.c_str());
  if (music.stream != nullptr) Mix_FreeMusic(music.stream);
  music.stream = nullptr;
  CloseAudio();
  music.channel = -1;
}

}  // namespace

namespace {

// Loads the track from the bytes and starts it paused on the open device: the steps that decide
// whether the music plays at all. Null with the mixer's error set when it does not.
Mix_Music* BeginPaused(const uint8_t* data, int32_t size) {
  if (size > MUSIC_FILE_MAX_SIZE) {
    Mix_SetError("%s", MUSIC_TOO_LARGE);
    return nullptr;
  }
  if (WavChannelCountUnusable(data, size)) {
    Mix_SetError("WAV file with an unusable channel count");
    return nullptr;
  }
  // The Ogg decoder is given the pages only: what trails the last one would cost it minutes.
  const size_t used = OggDataEnd({data, size_t(size)});
  if (used == 0) {
    Mix_SetError("Ogg data without a whole page at its end");
    return nullptr;
  }
  SDL_RWops* source = SDL_RWFromConstMem(data, int(used));
  Mix_Music* stream = source != nullptr ? Mix_LoadMUS_RW(source, 1) : nullptr;
  if (stream == nullptr) return nullptr;
  Mix_HookMusic(HoldMusic, nullptr);
  // A loop count of 1 plays the track once.
  if (Mix_PlayMusic(stream, 1) != 0) {
    Mix_HookMusic(nullptr, nullptr);
    Mix_FreeMusic(stream);
    return nullptr;
  }
  Mix_PauseMusic();
  Mix_HookMusic(nullptr, nullptr);
  return stream;
}

}  // namespace

int MusicStart(MemChunk chunk) {
  if (chunk.size == 0 || chunk.data == nullptr) return 0;
  MusicStop();
  music.chunk = std::move(chunk);
  music.playing = false;
  if (!music.audioEnabled || !OpenAudio()) return 1;

  music.stream = BeginPaused(music.chunk.data.get(), music.chunk.size);
  if (music.stream == nullptr) {
    FailStart();
    return 1;
  }
  music.channel = 1;
  return 1;
}

std::string MusicReplace(MemChunk chunk) {
  if (chunk.size <= 0 || chunk.data == nullptr) return "no music file";
  if (music.channel != 1) {
    MusicStart(std::move(chunk));
    if (music.channel != -1) return "";
    const std::string reason = Mix_GetError();
    return reason.empty() ? "the music could not be started" : reason;
  }
  const bool active = Mix_PlayingMusic() != 0;  // playing or paused, not halted nor played out
  const double position = Mix_GetMusicPosition(music.stream);
  Mix_Music* stream = BeginPaused(chunk.data.get(), chunk.size);
  if (stream == nullptr) {
    std::string reason = Mix_GetError();
    if (reason.empty()) reason = "the music could not be started";
    // A track that loaded but did not start has halted the one in use: it goes on where it was.
    if (active && Mix_PlayingMusic() == 0) {
      Mix_HookMusic(HoldMusic, nullptr);
      const bool again = Mix_PlayMusic(music.stream, 1) == 0;
      if (again) Mix_PauseMusic();
      Mix_HookMusic(nullptr, nullptr);
      if (again && position > 0.0) Mix_SetMusicPosition(position);
      if (again && music.playing && !music.held) Mix_ResumeMusic();
    }
    return reason;
  }
  // The old track was halted when the new one started; its bytes go after it.
  Mix_FreeMusic(music.stream);
  music.stream = stream;
  music.chunk = std::move(chunk);
  music.playing = false;
  return "";
}

std::string MusicProbe(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return "no music file";
  if (bytes.size() > size_t(MUSIC_FILE_MAX_SIZE)) return MUSIC_TOO_LARGE;
  // SDL's "dummy" audio driver: a device that takes the samples and plays nothing.
  const char* previous = SDL_GetHint(SDL_HINT_AUDIODRIVER);
  const std::string previousDriver = previous != nullptr ? previous : "";
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  std::string reason;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reason = std::string("no silent audio device: ") + SDL_GetError();
  } else {
    if (Mix_OpenAudio(MIX_RATE, MIX_DEFAULT_FORMAT, 2, MIX_BUFFER_FRAMES) != 0) {
      reason = std::string("no silent audio device: ") + Mix_GetError();
    } else {
      Mix_Music* stream = BeginPaused(bytes.data(), int32_t(bytes.size()));
      if (stream == nullptr) {
        reason = Mix_GetError();
        if (reason.empty()) reason = "the music could not be started";
      } else {
        Mix_HaltMusic();
        Mix_FreeMusic(stream);
      }
      Mix_CloseAudio();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (!previousDriver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, previousDriver.c_str());
  return reason;
}

void MusicPlay() {
  music.playing = true;
  if (music.channel == 1 && !music.held) Mix_ResumeMusic();
}

void MusicPause() {
  music.held = true;
  if (music.channel == 1) Mix_PauseMusic();
}

void MusicResume() {
  music.held = false;
  if (music.channel == 1 && music.playing) Mix_ResumeMusic();
}

void MusicStop() {
  if (music.stream != nullptr) {
    Mix_HaltMusic();
    Mix_FreeMusic(music.stream);
    music.stream = nullptr;
  }
  CloseAudio();
  music.chunk = MemChunk{};
  // A later start (the next round of a looping show) begins from a clean slate.
  music.channel = 0;
  music.playing = false;
}

int MusicSeek(double seconds) {
  if (music.channel != 1) return -1;
  return Mix_SetMusicPosition(seconds) == 0 ? 0 : -1;
}

MusicState::~MusicState() {
  if (stream != nullptr) {
    Mix_HaltMusic();
    Mix_FreeMusic(stream);
    stream = nullptr;
  }
  if (audioOpen) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioOpen = false;
  }
}

double MusicPosition() {
  if (music.channel != 1 || music.stream == nullptr || Mix_PlayingMusic() == 0) return -1.0;
  const double seconds = Mix_GetMusicPosition(music.stream);
  return seconds >= 0.0 ? seconds : -1.0;
}

void MusicSetAudioEnabled(bool enabled) { music.audioEnabled = enabled; }

void MusicReset() {
  MusicStop();
  music = MusicState{};
}
