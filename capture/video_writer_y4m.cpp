// The Y4M writer: uncompressed Y'CbCr 4:4:4 frames that any player or encoder reads, no ffmpeg needed.
#include <cstdio>
#include <vector>

#include "capture/video_writer.h"

namespace {

class Y4mWriter : public VideoWriter {
 public:
  Y4mWriter(FILE* file, const FrameFormat& frameFormat, std::string path)
      : file_(file), format_(frameFormat), path_(std::move(path)),
        scaled_(size_t(frameFormat.width) * frameFormat.scale * frameFormat.height * frameFormat.scale),
        planes_(scaled_.size() * 3) {}
  ~Y4mWriter() override {
    if (file_ != nullptr) std::fclose(file_);
  }

  bool WriteFrame(const uint32_t* argb) override {
    const uint32_t* pixels = argb;
    if (format_.scale != 1) {
      ScaleNearest(argb, format_.width, format_.height, format_.scale, scaled_.data());
      pixels = scaled_.data();
    }
    size_t n = scaled_.size();
    ArgbToYuv444(pixels, n, planes_.data(), planes_.data() + n, planes_.data() + 2 * n);
    if (std::fputs("FRAME\n", file_) < 0 || std::fwrite(planes_.data(), 1, planes_.size(), file_) != planes_.size()) {
      error_ = "cannot write " + path_;
      return false;
    }
    return true;
  }

  bool Finish() override {
    // Every frame is complete as soon as it is written: a stream cut short still plays.
    int result = std::fclose(file_);
    file_ = nullptr;
    if (result != 0) error_ = "cannot write " + path_;
    return result == 0;
  }

 private:
  FILE* file_;
  FrameFormat format_;
  std::string path_;
  std::vector<uint32_t> scaled_;
  std::vector<uint8_t> planes_;
};

}  // namespace

std::unique_ptr<VideoWriter> OpenY4mWriter(const std::string& path, const FrameFormat& frameFormat, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot create " + path;
    return nullptr;
  }
  // Square pixels, progressive, and the studio range that ArgbToYuv444 produces.
  if (std::fprintf(file, "YUV4MPEG2 W%d H%d F%d:1 Ip A1:1 C444 XCOLORRANGE=LIMITED\n", frameFormat.width * frameFormat.scale,
                   frameFormat.height * frameFormat.scale, frameFormat.fps) < 0) {
    std::fclose(file);
    error = "cannot write " + path;
    return nullptr;
  }
  return std::make_unique<Y4mWriter>(file, frameFormat, path);
}
