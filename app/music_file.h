// Which file the show's music is read from: a maker's own "qv2.wav" before the pack's "qv2.ogg".
#pragma once

#include <string>

#include "base/mem_chunk.h"

// The names the music is looked up by, in order. Each is found as every file of the show is (the
// working directory, "data/", then the archive), and the first name found anywhere is the music:
// a "qv2.wav" beside the program (or in an older archive) wins over the archive's "qv2.ogg".
// Either may hold any format the sound library decodes; the contents decide, not the name.
inline constexpr const char* MUSIC_FILE_NAMES[] = {"qv2.wav", "qv2.ogg"};

// The music as the show reads it; the chunk's name is the name it was found by. When neither name
// is found anywhere, the read of the first name: an empty chunk (the show runs silent), reported
// as a missing file the way every missing file is.
MemChunk ReadMusicFile();

// Whether a file name is one of MUSIC_FILE_NAMES.
bool IsMusicFileName(const std::string& name);
