// The Y4M writer: uncompressed Y'CbCr 4:4:4 frames that any player or encoder reads, no ffmpeg needed.
#include <cstdio>
#include <vector>

#include "base/replacing_file.h"
#include "capture/video_writer.h"

namespace {

// The stream goes to a new file beside the path and takes its name when finished; a failed
// recording removes it, and whatever the name was before stays as it was.
class Y4mWriter : public VideoWriter {
 public:
  Y4mWriter(std::unique_ptr<ReplacingFile> output, const FrameFormat& frameFormat)
      : output_(std::move(output)), format_(frameFormat),
        scaled_(size_t(frameFormat.width) * frameFormat.scale * frameFormat.height * frameFormat.scale),
        planes_(scaled_.size() * 3) {}

  bool WriteFrame(const uint32_t* argb) override {
    if (output_->stream() == nullptr) return false;
    const uint32_t* pixels = argb;
    if (format_.scale != 1) {
      ScaleNearest(argb, format_.width, format_.height, format_.scale, scaled_.data());
      pixels = scaled_.data();
    }
    size_t n = scaled_.size();
    ArgbToYuv444(pixels, n, planes_.data(), planes_.data() + n, planes_.data() + 2 * n);
    std::FILE* file = output_->stream();
    if (std::fputs("FRAME\n", file) < 0 || std::fwrite(planes_.data(), 1, planes_.size(), file) != planes_.size()) {
      error_ = "cannot write " + output_->path();
      output_->Discard();
      return false;
    }
    return true;
  }

  bool Finish() override {
    // Every frame is complete as soon as it is written: a stream cut short still plays.
    if (!error_.empty()) {
      output_->Discard();
      return false;
    }
    if (output_->temporary().empty()) return true;  // finished before
    return output_->Commit(error_);
  }

 private:
  std::unique_ptr<ReplacingFile> output_;
  FrameFormat format_;
  std::vector<uint32_t> scaled_;
  std::vector<uint8_t> planes_;
};

}  // namespace

std::unique_ptr<VideoWriter> OpenY4mWriter(const std::string& path, const FrameFormat& frameFormat, std::string& error) {
  auto output = std::make_unique<ReplacingFile>();
  if (!output->Open(path, error, true)) return nullptr;
  // Square pixels, progressive, and the studio range that ArgbToYuv444 produces.
  if (std::fprintf(output->stream(), "YUV4MPEG2 W%d H%d F%d:1 Ip A1:1 C444 XCOLORRANGE=LIMITED\n",
                   frameFormat.width * frameFormat.scale, frameFormat.height * frameFormat.scale, frameFormat.fps) < 0) {
    error = "cannot write " + path;
    return nullptr;
  }
  return std::make_unique<Y4mWriter>(std::move(output), frameFormat);
}
