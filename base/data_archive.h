// The data archive: turns a file name into a MemChunk holding the whole file, from disk or the zip.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/mem_chunk.h"

// Files larger than this are refused, on disk and in the archive, so that a damaged or hostile
// size field cannot make the program allocate without bound.
constexpr int64_t DATA_FILE_MAX_SIZE = int64_t{256} << 20;

// One file's bytes held in memory under the name it is read by; found false: read as missing.
struct PinnedFile {
  std::string name;
  bool found = false;
  std::vector<uint8_t> bytes;
};

// Lookup order of Read: the working directory, then "data/<name>", then the open zip archive
// (member names compared without regard to letter case).
struct DataArchive {
  void* handle = nullptr;  // the open zip archive (minizip unzFile), or null
  int isOpen = 0;          // 1 once an Open has succeeded; a later failed Open leaves it at 1
  std::string name;        // the path the open archive was opened by; "" when none is open
  // While set, Read serves these files and nothing else, whatever the disk and the archive hold
  // (a reload loads exactly the bytes its trial load was given); a name not among them is missing.
  const std::vector<PinnedFile>* pinned = nullptr;
  // Sees every chunk Read hands out, found or not (which part reads which file, what a trial load
  // read); empty: none.
  std::function<void(const MemChunk& chunk)> readHook;

  // Opens the zip archive by name in place of the current one, a bare name where PackPath finds it;
  // 1 on success, 0 if not: silently when there is no such file or it is no zip archive, with a
  // line when the name is a FIFO, a device or a folder (never waiting for it).
  int Open(const char* name);
  // The whole file; size 0 (and no data) when it is found nowhere or is damaged.
  MemChunk Read(const char* name);
  // 1 when Read would find the file (whole or damaged), 0 otherwise; reads nothing and reports
  // nothing, for files the show can do without.
  int Has(const char* name);

 private:
  MemChunk Look(const char* name);                  // the disk, then the archive
  MemChunk ReadPinned(const char* name) const;
};

extern DataArchive dataArchive;

// Closes the archive and puts the module back to its initial state.
void DataArchiveReset();
