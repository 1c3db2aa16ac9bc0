// Choosing the writer for a record path, and the pixel conversions the writers share.
#include "shell/video_writer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// The extension of the last path component, lower case and without the dot; "" when it has none.
std::string ExtensionOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return "";
  std::string extension = name.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return extension;
}

}  // namespace

VideoFormat VideoFormatOf(const std::string& path) {
  if (path.empty() || path.back() == '/') return VideoFormat::PNG_FOLDER;
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return VideoFormat::PNG_FOLDER;
  std::string extension = ExtensionOf(path);
  if (extension.empty()) return VideoFormat::PNG_FOLDER;
  if (extension == "y4m") return VideoFormat::Y4M;
  return VideoFormat::FFMPEG;
}

std::unique_ptr<VideoWriter> OpenVideoWriter(const std::string& path, const VideoSpec& spec,
                                             std::span<const uint8_t> music, std::string& error) {
  switch (VideoFormatOf(path)) {
    case VideoFormat::Y4M:
      return OpenY4mWriter(path, spec, error);
    case VideoFormat::PNG_FOLDER:
      return OpenPngFolderWriter(path, spec, music, error);
    case VideoFormat::FFMPEG:
      break;
  }
  return OpenFfmpegWriter(path, spec, music, error);
}

void ScaleNearest(const uint32_t* src, int width, int height, int scale, uint32_t* dst) {
  size_t outWidth = size_t(width) * size_t(scale);
  for (int y = 0; y < height; ++y) {
    uint32_t* first = dst + size_t(y) * size_t(scale) * outWidth;
    const uint32_t* row = src + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x) std::fill_n(first + size_t(x) * size_t(scale), scale, row[x]);
    for (int r = 1; r < scale; ++r) std::copy_n(first, outWidth, first + size_t(r) * outWidth);
  }
}

void ArgbToYuv444(const uint32_t* argb, size_t n, uint8_t* y, uint8_t* cb, uint8_t* cr) {
  for (size_t i = 0; i < n; ++i) {
    int r = int(argb[i] >> 16) & 0xFF;
    int g = int(argb[i] >> 8) & 0xFF;
    int b = int(argb[i]) & 0xFF;
    // BT.601 coefficients scaled by 256 for the studio range, rounded to nearest; the sums stay
    // inside 16..235 and 16..240 for every input, so nothing needs clamping.
    y[i] = uint8_t(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    cb[i] = uint8_t(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
    cr[i] = uint8_t(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
  }
}
