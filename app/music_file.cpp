// The music's lookup: the first of its names that the disk or the archive holds.
#include "app/music_file.h"

#include "base/data_archive.h"

MemChunk ReadMusicFile() {
  for (const char* name : MUSIC_FILE_NAMES) {
    if (dataArchive.Has(name) != 0) return dataArchive.Read(name);
  }
  return dataArchive.Read(MUSIC_FILE_NAMES[0]);
}

bool IsMusicFileName(const std::string& name) {
  for (const char* music : MUSIC_FILE_NAMES) {
    if (name == music) return true;
  }
  return false;
}
