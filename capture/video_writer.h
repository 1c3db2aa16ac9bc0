// Writers of recorded frames: a video file through ffmpeg, a Y4M stream, or a folder of PNG frames.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/simd.h"

// What a record path asks for: ".y4m" is written by the program itself; a path ending in "/", an
// existing folder or a name without an extension is a folder of numbered PNG frames; anything
// else is a file that ffmpeg writes in the format its extension names (".mp4", ".mkv", ...).
enum class VideoFormat { FFMPEG, Y4M, PNG_FOLDER };
VideoFormat VideoFormatOf(const std::string& path);

// The frames a writer receives and how they are written: size, rate and enlargement.
struct FrameFormat {
  int width = 0;   // of the frames handed to WriteFrame
  int height = 0;
  int fps = 60;
  int scale = 1;   // each pixel becomes a scale x scale block (nearest neighbour)
  int frames = 0;  // the most frames the output will be given (the recording's length); 0: not known
};

// One open output. Frames are ARGB, width x height, row after row.
class VideoWriter {
 public:
  virtual ~VideoWriter() = default;
  // False when the frame could not be written; error() says why.
  virtual bool WriteFrame(const uint32_t* argb) = 0;
  // Completes the output so that it plays (also after fewer frames than planned); false on failure.
  virtual bool Finish() = 0;
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

// The show's music file as a recording takes it: its bytes (none: no sound) and the name the show
// read it by.
struct RecordedMusic {
  std::span<const uint8_t> bytes;
  std::string name;
};

// Opens the output for path. The music is muxed into video files, from the second musicStart of
// the track on at the first frame, and written beside PNG frames as it is, under its own name; Y4M
// carries no sound. Returns null with error set when the output cannot be opened.
std::unique_ptr<VideoWriter> OpenVideoWriter(const std::string& path, const FrameFormat& frameFormat,
                                             const RecordedMusic& music, std::string& error,
                                             double musicStart = 0.0);

// Each pixel of the width x height picture as a scale x scale block of dst, which holds
// width * scale x height * scale pixels.
void ScaleNearest(const uint32_t* src, int width, int height, int scale, uint32_t* dst);

// ARGB to 8-bit Y'CbCr 4:4:4, BT.601 studio range (Y' 16-235, Cb and Cr 16-240), the colour space
// players assume for Y4M and H.264 of this size.
void ArgbToYuv444(const uint32_t* argb, size_t n, uint8_t* y, uint8_t* cb, uint8_t* cr);
// The plain reference form and the SSE2 form (same results), for tests; the above picks one.
void ArgbToYuv444Scalar(const uint32_t* argb, size_t n, uint8_t* y, uint8_t* cb, uint8_t* cr);
#if QV_SIMD_SSE2
void ArgbToYuv444Sse2(const uint32_t* argb, size_t n, uint8_t* y, uint8_t* cb, uint8_t* cr);
#endif

// Runs writer on a thread of its own: WriteFrame copies the frame (frameFormat's width x height)
// into one of depth buffers and returns while earlier frames are converted and written in order.
// A failed write shows in a later WriteFrame or in Finish, with the writer's error; Finish writes
// every frame handed over before it, then completes the output. OpenVideoWriter's writers run so.
// In a build without threads (QV_THREADS=0, WebAssembly) the writer is returned as it is.
std::unique_ptr<VideoWriter> WriteBehind(std::unique_ptr<VideoWriter> writer, const FrameFormat& frameFormat,
                                         int depth = 3);

// The individual writers, for tests.
std::unique_ptr<VideoWriter> OpenY4mWriter(const std::string& path, const FrameFormat& frameFormat, std::string& error);
std::unique_ptr<VideoWriter> OpenPngFolderWriter(const std::string& path, const FrameFormat& frameFormat,
                                                 const RecordedMusic& music, std::string& error);
std::unique_ptr<VideoWriter> OpenFfmpegWriter(const std::string& path, const FrameFormat& frameFormat,
                                              std::span<const uint8_t> music, std::string& error,
                                              double musicStart = 0.0);

// The name of the PNG file of a frame (from 0) inside the folder: "frame_000123.png".
std::string PngFrameName(int frame);

// The full path of an executable found on searchPath (a PATH value), or "" when there is none.
std::string FindProgram(const std::string& name, const std::string& searchPath);

// The argument vector of the ffmpeg run that encodes raw BGRA frames read from standard input,
// with the music read from musicInput (none when empty; an ffmpeg input name such as "pipe:3")
// from its second musicStart on, into the file outputPath. With frameFormat.frames set, nothing
// of the music beyond the recording's length is used, and the output ends there at the latest. H.264 for .mp4, .m4v, .mov and .mkv:
// 4:2:0 when the scale is even (every chroma sample then covers one source pixel, so nothing
// blurs, and every player plays it), 4:4:4 when the scale is odd; other containers get ffmpeg's
// own choice of codecs.
std::vector<std::string> FfmpegArguments(const std::string& outputPath, const FrameFormat& frameFormat,
                                         const std::string& musicInput, double musicStart = 0.0);

// The name by which ffmpeg is given a file: "file:" before it, so that no path is taken for one
// of ffmpeg's protocols.
std::string FfmpegFileName(const std::string& path);

// The message for a machine without ffmpeg.
std::string FfmpegMissingMessage(const std::string& outputPath);
