// Music playback: the show's track played once from its bytes in memory, started paused. Every
// platform implements these calls.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/mem_chunk.h"

// Music files larger than this are refused before any decoding: the show runs silent. The show's
// 120 s take 21 MB as uncompressed CD-quality WAV (16-bit stereo at 44.1 kHz), and 92 MB even as
// 32-bit float stereo at 96 kHz, the largest form a track is handed over in; so no real track
// comes near, while a decoder is never given hundreds of megabytes to work through.
constexpr int64_t MUSIC_FILE_MAX_SIZE = int64_t{128} << 20;
// Why MusicStart and MusicProbe refuse such a file.
inline constexpr const char* MUSIC_TOO_LARGE = "the music file is larger than 128 MiB, far more than any track of the show";

// Keeps the chunk for the whole run and starts it paused, so that not one sample is heard before
// MusicPlay. Returns 0 for an empty chunk (nothing else happens), else 1, also when playback could
// not start: then "Error in music!" and the library's reason are printed and the show runs silent.
// Any format the mixer decodes (WAV, OGG, MP3, FLAC) is recognised by its contents, not its name.
int MusicStart(MemChunk chunk);
// A new track in place of the one started, started paused as MusicStart starts it, but the track in
// use is given up only once the new one has started: bytes that do not start (an empty chunk
// included) change nothing, and the reason is returned. Empty: the new track is in place. With no
// track started on a device (none, audio disabled or unavailable, a failed start) it is MusicStart,
// and a failed start's reason is returned.
std::string MusicReplace(MemChunk chunk);
// Unpauses the track; no effect when nothing was started. While the viewer holds the music
// (MusicPause) it only marks the track as playing, and MusicResume lets it sound.
void MusicPlay();
// The viewer's pause: holds the track where it is, and lets it go on from there. Safe in every
// state; a hold taken before MusicPlay keeps the track silent until MusicResume.
void MusicPause();
void MusicResume();
// Stops the track, closes the audio device and frees the kept bytes; safe in every state.
void MusicStop();
// Moves the playback position to the given second of the track; 0 on success, -1 if not possible.
int MusicSeek(double seconds);
// The track's playback position in seconds while an audio device plays it, paused or not; -1 when
// none does (nothing started, audio disabled or unavailable, a failed start, the track played to its
// end, or a format whose position the mixer cannot tell). It runs ahead of what is heard by the
// audio device's buffer.
double MusicPosition();
// With audio disabled MusicStart keeps the chunk and returns as usual but never opens the device.
void MusicSetAudioEnabled(bool enabled);

// Whether the track starts from these bytes, found by the steps MusicStart takes, on a silent
// device of the sound library's own (nothing is heard, no real device is opened). Empty when it
// starts; otherwise the reason MusicStart would print after "Error in music!".
std::string MusicProbe(std::span<const uint8_t> bytes);

// Stops any playback and puts the module back to its initial state (audio enabled).
void MusicReset();
