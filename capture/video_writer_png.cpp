// The PNG folder writer: one numbered PNG per frame, and the music file beside them.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "base/replacing_file.h"
#include "image/png_writer.h"
#include "capture/video_writer.h"

namespace {

// Each file goes to a new file beside its name and is renamed over it, so that a link under a
// frame's name is replaced, never written through. A failed recording removes every file it wrote.
bool WriteReplacing(const std::string& path, const Image* image, std::span<const uint8_t> bytes, std::string& error) {
  ReplacingFile file;
  if (!file.Open(path, error)) return false;
  // Frames are written by the thousand: fast compression matters more than the last few bytes.
  const bool written = image != nullptr ? WritePng(file.stream(), *image, 3)
                                        : std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) == bytes.size();
  if (!written) {
    error = "cannot write " + path;
    return false;
  }
  // Not forced to the disk one by one: a frame is a picture among thousands, remade by another run.
  return file.Commit(error, false);
}

class PngFolderWriter : public VideoWriter {
 public:
  PngFolderWriter(std::filesystem::path folder, const FrameFormat& frameFormat, std::vector<std::string> written)
      : folder_(std::move(folder)), format_(frameFormat), scaled_(size_t(frameFormat.width) * frameFormat.scale * frameFormat.height * frameFormat.scale),
        written_(std::move(written)) {}

  bool WriteFrame(const uint32_t* argb) override {
    if (!error_.empty()) return false;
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
    if (!WriteReplacing(path, &image, {}, error_)) {
      RemoveWritten();
      return false;
    }
    written_.push_back(path);
    ++frame_;
    return true;
  }

  bool Finish() override {
    if (!error_.empty()) RemoveWritten();
    return error_.empty();
  }

 private:
  void RemoveWritten() {
    for (const std::string& path : written_) std::remove(path.c_str());
    written_.clear();
  }

  std::filesystem::path folder_;
  FrameFormat format_;
  std::vector<uint32_t> scaled_;
  std::vector<std::string> written_;  // every file this recording made, to remove if it fails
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
  std::vector<std::string> written;
  if (!music.bytes.empty()) {
    const std::string musicPath = (folder / music.name).string();
    if (!WriteReplacing(musicPath, nullptr, music.bytes, error)) return nullptr;
    written.push_back(musicPath);
  }
  return std::make_unique<PngFolderWriter>(folder, frameFormat, std::move(written));
}
