// Opening a zip archive for minizip on a descriptor checked to be a regular file, never waiting.
#pragma once

#include <unzip.h>

#include <string>
#include <vector>

// Why OpenZip gave no archive.
enum class ZipOpenFault {
  NONE,
  MISSING,      // the name cannot be opened (no such file, no permission)
  NOT_REGULAR,  // a FIFO, a device, a socket or a folder under the name
  NOT_ZIP,      // a regular file, but not a zip archive minizip can read
};

// Opens the zip archive at path for minizip's unz calls; close it with unzClose. The file is
// opened without waiting (a FIFO or a device would otherwise block the open until someone writes
// to it) and taken only when that very descriptor is a regular file, so nothing can be swapped in
// between the check and the reads. Null when there is no archive; fault, when given, says why.
unzFile OpenZip(const char* path, ZipOpenFault* fault = nullptr);

// The names of the members of the zip archive at path, opened as OpenZip opens it; none when it is
// not a zip archive.
std::vector<std::string> ZipMemberNames(const char* path);
