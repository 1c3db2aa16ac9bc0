// The data archive: turns a file name into a MemChunk holding the whole file, from disk or the zip.
#include "base/data_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/pack_path.h"
#include "base/zip_open.h"

DataArchive dataArchive;

namespace {

// Content names are plain file names: an absolute path or a ".." component could reach outside
// the working directory, so such a name is never looked up on disk.
bool IsSafeDiskName(const char* name) {
  if (name[0] == '\0' || name[0] == '/') return false;
  const char* part = name;
  for (;;) {
    const char* end = part;
    while (*end != '\0' && *end != '/') ++end;
    if (end - part == 2 && part[0] == '.' && part[1] == '.') return false;
    if (*end == '\0') return true;
    part = end + 1;
  }
}

void Report(const char* format, const char* name, const char* reason = nullptr) {
  std::printf(format, name, reason);
  std::fflush(stdout);
}

// Opens a regular file for reading. The open itself never waits: a FIFO or a device under a
// show file's name would otherwise block until someone writes to it. Anything but a regular file
// counts as not there, and says so.
std::FILE* OpenRegularFile(const std::string& path, int64_t* length, bool report = true) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    if (report) Report("\nFile %s on disk is not a regular file: skipped!\n", path.c_str());
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    ::close(fd);
    return nullptr;
  }
  *length = info.st_size;
  return file;
}

MemChunk ReadDiskFile(MemChunk chunk, std::FILE* file, int64_t length) {
  if (length > DATA_FILE_MAX_SIZE) {
    std::fclose(file);
    Report("\nFile %s is too large to load (%s)!\n", chunk.name.c_str(), "over 256 MiB");
    return chunk;
  }
  // Left unfilled: the read writes every byte, or the chunk is thrown away.
  std::unique_ptr<uint8_t[]> data(new uint8_t[static_cast<size_t>(length)]);
  const size_t got = std::fread(data.get(), 1, static_cast<size_t>(length), file);
  // One more byte would mean the file grew after its length was taken.
  uint8_t extra = 0;
  const bool longer = std::fread(&extra, 1, 1, file) != 0;
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (got != static_cast<size_t>(length) || longer || failed) {
    Report("\nFile %s could not be read from disk (%s)!\n", chunk.name.c_str(),
           failed ? "read error" : "its length changed while reading");
    return chunk;
  }
  chunk.data = std::move(data);
  chunk.size = static_cast<int32_t>(length);
  return chunk;
}

// Reads the current member whole; any disagreement with its declared size or CRC rejects it.
const char* ReadMember(unzFile zip, int64_t declared, std::unique_ptr<uint8_t[]>& out) {
  if (declared < 0 || declared > DATA_FILE_MAX_SIZE) return "declared size over 256 MiB";
  if (unzOpenCurrentFile(zip) != UNZ_OK) return "cannot open the member";
  // Left unfilled: the member's bytes are written over it, or it is thrown away.
  std::unique_ptr<uint8_t[]> data(new uint8_t[static_cast<size_t>(declared)]);
  int64_t got = 0;
  int result = 1;
  while (got < declared) {
    result = unzReadCurrentFile(zip, data.get() + got, static_cast<unsigned>(declared - got));
    if (result <= 0) break;
    got += result;
  }
  uint8_t extra = 0;
  const int beyond = result < 0 ? 0 : unzReadCurrentFile(zip, &extra, 1);
  const int closed = unzCloseCurrentFile(zip);
  if (result < 0 || beyond < 0) return "damaged data";
  if (got != declared) return "fewer bytes than declared";
  if (beyond > 0) return "more bytes than declared";
  if (closed == UNZ_CRCERROR) return "CRC mismatch";
  if (closed != UNZ_OK) return "damaged data";
  out = std::move(data);
  return nullptr;
}

}  // namespace

int DataArchive::Open(const char* name) {
  // The archive being replaced is never used again, so it is closed rather than left open.
  if (handle != nullptr) unzClose(static_cast<unzFile>(handle));
  // A bare name is looked for beyond the working directory (base/pack_path.h).
  const std::string path = PackPath(name);
  ZipOpenFault fault = ZipOpenFault::NONE;
  handle = OpenZip(path.c_str(), &fault);
  // Only a name that is there but cannot be an archive is worth a line: without an archive the
  // show still finds its files on disk.
  if (fault == ZipOpenFault::NOT_REGULAR) Report("\nArchive %s is not a regular file: not opened!\n", path.c_str());
  if (handle != nullptr) isOpen = 1;
  this->name = handle != nullptr ? path : "";
  return handle != nullptr ? 1 : 0;
}

MemChunk DataArchive::Read(const char* name) {
  MemChunk chunk = pinned != nullptr ? ReadPinned(name) : Look(name);
  if (readHook) readHook(chunk);
  return chunk;
}

MemChunk DataArchive::ReadPinned(const char* name) const {
  MemChunk chunk;
  chunk.name = name;
  for (const PinnedFile& file : *pinned) {
    if (file.name != chunk.name || !file.found) continue;
    chunk.data = std::make_unique<uint8_t[]>(file.bytes.size());
    if (!file.bytes.empty()) std::memcpy(chunk.data.get(), file.bytes.data(), file.bytes.size());
    chunk.size = static_cast<int32_t>(file.bytes.size());
    break;
  }
  if (chunk.size == 0) chunk.data.reset();
  return chunk;
}

MemChunk DataArchive::Look(const char* name) {
  MemChunk chunk;
  chunk.name = name;

  if (IsSafeDiskName(name)) {
    int64_t length = 0;
    std::FILE* file = OpenRegularFile(chunk.name, &length);
    if (file == nullptr) file = OpenRegularFile("data/" + chunk.name, &length);
    if (file != nullptr) return ReadDiskFile(std::move(chunk), file, length);
  }

  if (isOpen == 0) return chunk;

  unzFile zip = static_cast<unzFile>(handle);
  // Case sensitivity 2: member names are compared without regard to letter case.
  if (zip == nullptr || unzLocateFile(zip, name, 2) != UNZ_OK) {
    Report("\nFile %s not found!\n", name);
    return chunk;
  }
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    Report("\nFile %s is damaged in the archive (%s)!\n", name, "unreadable entry");
    return chunk;
  }
  std::unique_ptr<uint8_t[]> data;
  const char* fault = ReadMember(zip, static_cast<int64_t>(info.uncompressed_size), data);
  if (fault != nullptr) {
    Report("\nFile %s is damaged in the archive (%s)!\n", name, fault);
    return chunk;
  }
  chunk.data = std::move(data);
  chunk.size = static_cast<int32_t>(info.uncompressed_size);
  return chunk;
}

int DataArchive::Has(const char* name) {
  if (IsSafeDiskName(name)) {
    int64_t length = 0;
    for (const std::string& path : {std::string(name), "data/" + std::string(name)}) {
      std::FILE* file = OpenRegularFile(path, &length, false);
      if (file == nullptr) continue;
      std::fclose(file);
      return 1;
    }
  }
  if (isOpen == 0 || handle == nullptr) return 0;
  return unzLocateFile(static_cast<unzFile>(handle), name, 2) == UNZ_OK ? 1 : 0;
}

void DataArchiveReset() {
  if (dataArchive.handle != nullptr) unzClose(static_cast<unzFile>(dataArchive.handle));
  dataArchive = DataArchive{};
}
