// The frames of a recording read back for analysis: a .y4m stream as --record writes it, or a
// folder of PNG frames, each a screen enlarged 1 to 8 times.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// The largest enlargement a recording can have (--scale).
constexpr int RECORDING_MAX_SCALE = 8;

struct RecordingReader {
  std::string path;
  bool y4m = false;
  std::FILE* file = nullptr;
  int width = 0, height = 0;  // of the recorded frames
  int scale = 1;              // the screen enlarged this many times
  double fps = 0;
  std::vector<std::filesystem::path> pngFiles;  // a folder's frames, in order
  size_t next = 0;
  std::vector<uint8_t> planes;  // one Y4M frame's three planes
  RecordingReader() = default;
  RecordingReader(const RecordingReader&) = delete;
  RecordingReader& operator=(const RecordingReader&) = delete;
  ~RecordingReader();
};

// Opens a .y4m file (its frame rate from its header) or a folder of frame_NNNNNN.png files (shown
// pngFps frames a second). The frames must be a screen of 512 x 384 enlarged 1 to 8 times, in the
// Y4M's case 4:4:4 as --record writes. On failure returns false with a message naming the file.
bool OpenRecording(const std::string& path, double pngFps, RecordingReader& reader, std::string& error);

// The next frame as ARGB pixels, reader.width x reader.height. Returns false at the end (error
// empty) or on a file that cannot be read (error names it).
bool ReadRecordingFrame(RecordingReader& reader, std::vector<uint32_t>& argb, std::string& error);

// The inverse of the recorder's Y'CbCr conversion (studio range), rounded and kept within 0-255.
uint32_t YuvToArgb(int y, int cb, int cr);
