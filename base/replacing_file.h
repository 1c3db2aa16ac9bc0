// Writing a file the safe way: a new file with a short name in the same folder, renamed over the name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

// A new temporary file beside path that becomes path only when committed: the rename replaces
// whatever the name is (a file, a hard link, a symbolic link) and never writes through it, and an
// interrupted write leaves the old file whole. The temporary is removed on any failure, by Discard
// and by the destructor when it was never committed. A name that is a pipe or a device (a FIFO another
// program reads, /dev/null) is written straight into, as nothing there can be lost or replaced.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile() { Discard(); }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the temporary (exclusively, with the mode of any new file) in path's folder, named
  // ".qv" and six letters or digits, followed by path's extension when keepExtension (for programs
  // that choose a format by it). False with error set when it cannot be created.
  bool Open(const std::string& path, std::string& error, bool keepExtension = false);
  // The open temporary to write to; null before Open and after CloseStream.
  std::FILE* stream() const { return stream_; }
  const std::string& path() const { return path_; }
  const std::string& temporary() const { return temporary_; }
  // Closes the stream while the temporary stays for another writer (a child process) to fill.
  bool CloseStream(std::string& error);
  // Completes the temporary (flushed, and on the disk when durable) and renames it over path.
  // False with error set, and the temporary removed, when any step fails.
  bool Commit(std::string& error, bool durable = true);
  // The same for a name that must not exist yet: the temporary takes the name only when it is
  // free (a link made and the temporary's name removed), so that nothing anyone made in the
  // meantime is replaced. False with error set, the temporary kept, and exists set when the name
  // is taken, so that the caller may try another name; false with the temporary removed otherwise.
  bool CommitNew(const std::string& name, std::string& error, bool& exists);
  // Removes the temporary; nothing happens to path.
  void Discard();

 private:
  // Flushes, syncs when durable and closes the stream; false with error (naming name) set and the
  // temporary removed when any step fails or nothing was opened.
  bool Complete(const std::string& name, bool durable, std::string& error);

  std::string path_;
  std::string temporary_;  // "" when there is none
  std::FILE* stream_ = nullptr;
  bool pipe_ = false;  // path is a pipe or a device, written straight into; temporary_ is path
};

// Writes bytes to path through a ReplacingFile. False with error set when anything fails.
bool ReplaceFileWith(const std::string& path, std::span<const uint8_t> bytes, std::string& error,
                     bool durable = true);
