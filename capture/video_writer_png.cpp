// The PNG folder writer: one numbered PNG per frame, and the music file beside them.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "image/png_writer.h"
#include "capture/video_writer.h"

namespace {

class PngFolderWriter : public VideoWriter {
 public:
  PngFolderWriter(std::filesystem::path folder, const FrameFormat& frameFormat)
      : folder_(std::move(folder)), format_(frameFormat), scaled_(size_t(frameFormat.width) * frameFormat.scale * frameFormat.height * frameFormat.scale) {}

  bool WriteFrame(const uint32_t* argb) override {
    const uint32_t* pixels = argb;
    if (format_.scale != 1) {
      ScaleNearest(argb, format_.width, format_.height, format_.scale, scaled_.data());
      pixels = scaled_.data();
    }
    std::string path = (folder_ / PngFrameName(frame_)).string();
    Image image;
    image.width = format_.width * format_.scale;
    image.height = format_.height * format_.scale;
    image.pixels = const_cast<uint32_t*>(pixels);  // only read
    // Frames are written by the thousand: fast compression matters more than the last few bytes.
    if (!WritePng(path.c_str(), image, 3)) {
      error_ = "cannot write " + path;
      return false;
    }
    ++frame_;
    return true;
  }

  bool Finish() override { return true; }

 private:
  std::filesystem::path folder_;
  FrameFormat format_;
  std::vector<uint32_t> scaled_;
  int frame_ = 0;
};

}  // namespace

std::string PngFrameName(int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06d.png", frame);
  return name;
}

std::unique_ptr<VideoWriter> OpenPngFolderWriter(const std::string& path, const FrameFormat& frameFormat,
                                                 const RecordedMusic& music, std::string& error) {
  std::filesystem::path folder(path);
  std::error_code code;
  std::filesystem::create_directories(folder, code);
  if (!std::filesystem::is_directory(folder, code)) {
    error = "cannot create the folder " + path;
    return nullptr;
  }
  if (!music.bytes.empty()) {
    std::string musicPath = (folder / music.name).string();
    FILE* file = std::fopen(musicPath.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(music.bytes.data(), 1, music.bytes.size(), file) == music.bytes.size();
    if (file != nullptr && std::fclose(file) != 0) written = false;
    if (!written) {
      error = "cannot write " + musicPath;
      return nullptr;
    }
  }
  return std::make_unique<PngFolderWriter>(folder, frameFormat);
}
