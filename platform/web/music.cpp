// Music playback in a browser: the track's bytes decoded by WebAudio (decodeAudioData: WAV, Ogg
// Vorbis, MP3, FLAC), played once from an AudioBufferSourceNode, started paused.
#include "platform/music.h"

#include <emscripten.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/web/web_platform.h"

namespace {

struct MusicState {
  MemChunk chunk;          // the track's bytes, kept until MusicStop as on every platform
  bool started = false;    // MusicStart was given bytes and the browser decodes or plays them
  bool audioEnabled = true;
};
MusicState music;

// The player lives in the page: Module.qvMusic. Its track position is `offset` while it is silent;
// while it sounds, the moment the source began (in the context's time) tells it. The context is
// Module.qvAudio, which the page makes before the show is set up, suspended, and resumes on the
// viewer's click, since a browser lets a page sound only after a gesture.
EM_JS(void, WebMusicStart, (const uint8_t* data, int size), {
  if (!Module.qvAudio) Module.qvAudio = new AudioContext();
  const audio = Module.qvAudio;
  if (Module.qvMusic) Module.qvMusic.stop();
  const m = {
    buffer: null, source: null, decoding: true, failed: false,
    playing: false, held: false, offset: 0, startedAt: 0,
    sounding() { return this.buffer !== null && this.playing && !this.held; },
    // The context's clock at the moment heard now, between its coarse updates.
    now() {
      const stamp = audio.getOutputTimestamp ? audio.getOutputTimestamp() : null;
      if (stamp && stamp.performanceTime > 0) {
        return stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
      }
      return audio.currentTime;
    },
    begin() {
      if (!this.sounding() || this.offset >= this.buffer.duration) return;
      const source = audio.createBufferSource();
      source.buffer = this.buffer;
      source.connect(audio.destination);
      const at = audio.currentTime;
      source.start(at, this.offset);
      this.source = source;
      this.startedAt = at - this.offset;
    },
    halt() {
      if (this.source) {
        this.offset = this.position();
        this.source.onended = null;
        this.source.stop();
        this.source.disconnect();
        this.source = null;
      }
    },
    position() {
      if (this.buffer === null) return -1;
      if (!this.source) return this.offset;
      return Math.max(this.offset, Math.min(this.buffer.duration, this.now() - this.startedAt));
    },
    stop() {
      this.halt();
      this.buffer = null;
      this.decoding = false;
    },
  };
  Module.qvMusic = m;
  // decodeAudioData takes the bytes away: it gets a copy.
  const bytes = HEAPU8.slice(data, data + size).buffer;
  audio.decodeAudioData(bytes).then((buffer) => {
    if (Module.qvMusic !== m || !m.decoding) return;
    m.buffer = buffer;
    m.decoding = false;
    m.begin();
  }, (error) => {
    if (Module.qvMusic !== m) return;
    m.decoding = false;
    m.failed = true;
    err("Error in music!");
    err(String(error && error.message ? error.message : error));
  });
});

EM_JS(void, WebMusicSetPlaying, (int playing, int held), {
  const m = Module.qvMusic;
  if (!m) return;
  const before = m.sounding();
  m.playing = playing !== 0;
  m.held = held !== 0;
  if (before && !m.sounding()) m.halt();
  if (!before && m.sounding()) m.begin();
});

EM_JS(int, WebMusicSeek, (double seconds), {
  const m = Module.qvMusic;
  if (!m || m.failed) return -1;
  const sounding = m.source !== null;
  m.halt();
  m.offset = Math.max(0, seconds);
  if (sounding || m.sounding()) m.begin();
  return 0;
});

EM_JS(double, WebMusicPosition, (), {
  const m = Module.qvMusic;
  if (!m || m.buffer === null) return -1;
  const position = m.position();
  // Played to its end: no position, as on the desktop.
  return position >= m.buffer.duration ? -1 : position;
});

EM_JS(int, WebMusicDecoding, (), {
  return Module.qvMusic && Module.qvMusic.decoding ? 1 : 0;
});

EM_JS(void, WebMusicStop, (), {
  if (Module.qvMusic) Module.qvMusic.stop();
  Module.qvMusic = null;
});

bool Playing() { return music.started && music.audioEnabled; }

bool held = false;     // the viewer's pause
bool playing = false;  // MusicPlay was called

void Apply() {
  if (Playing()) WebMusicSetPlaying(playing ? 1 : 0, held ? 1 : 0);
}

}  // namespace

int MusicStart(MemChunk chunk) {
  if (chunk.size == 0 || chunk.data == nullptr) return 0;
  MusicStop();
  if (chunk.size > MUSIC_FILE_MAX_SIZE) {
    std::printf("Error in music!\n%s\n", MUSIC_TOO_LARGE);
    std::fflush(stdout);
    std::fprintf(stderr, "%s: the music cannot be played: the show runs silent\n", chunk.name.c_str());
    return 1;
  }
  music.chunk = std::move(chunk);
  music.started = true;
  playing = false;
  if (music.audioEnabled) WebMusicStart(music.chunk.data.get(), music.chunk.size);
  return 1;
}

// The browser decodes only asynchronously: the bytes are checked for the containers it decodes.
std::string MusicProbe(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return "no music file";
  if (bytes.size() > size_t(MUSIC_FILE_MAX_SIZE)) return MUSIC_TOO_LARGE;
  const auto starts = [&](const char* magic, size_t at = 0) {
    const size_t n = std::strlen(magic);
    return bytes.size() >= at + n && std::memcmp(bytes.data() + at, magic, n) == 0;
  };
  if (starts("RIFF") && starts("WAVE", 8)) return "";
  if (starts("OggS") || starts("fLaC") || starts("ID3")) return "";
  if (bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0) return "";  // an MPEG frame
  return "not a WAV, Ogg, FLAC or MP3 file";
}

// The bytes are checked as MusicProbe checks them, before the track in use is given up.
std::string MusicReplace(MemChunk chunk) {
  const std::string reason = MusicProbe({chunk.data.get(), chunk.size > 0 ? size_t(chunk.size) : 0});
  if (!reason.empty()) return reason;
  MusicStart(std::move(chunk));
  return "";
}

void MusicPlay() {
  playing = true;
  Apply();
}

void MusicPause() {
  held = true;
  Apply();
}

void MusicResume() {
  held = false;
  Apply();
}

void MusicStop() {
  if (Playing()) WebMusicStop();
  music.chunk = MemChunk{};
  music.started = false;
  playing = false;
}

int MusicSeek(double seconds) {
  if (!Playing()) return -1;
  return WebMusicSeek(seconds);
}

double MusicPosition() { return Playing() ? WebMusicPosition() : -1.0; }

bool MusicDecoding() { return Playing() && WebMusicDecoding() != 0; }

void MusicSetAudioEnabled(bool enabled) { music.audioEnabled = enabled; }

void MusicReset() {
  MusicStop();
  music = MusicState{};
  held = false;
}
