// Reading recordings back: the Y4M header and frames with the inverse of the recorder's colour
// conversion, and numbered PNG frames in a folder.
#include "app/recording_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

#include "base/mem_chunk.h"
#include "image/image.h"
#include "image/png_decode.h"

namespace {

// The longest Y4M header or FRAME line accepted; a longer line ends the read instead of growing
// the string without bound.
constexpr size_t Y4M_MAX_LINE = 1024;

// One line up to '\n' (not kept); false at the end of the file or on a line longer than the limit.
bool ReadLine(std::FILE* file, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c == '\n') return true;
    // The check comes before the push, so a line of exactly Y4M_MAX_LINE characters is kept and
    // one more character is refused. A last line with no '\n' returns false with its text still in
    // line.
    if (line.size() >= Y4M_MAX_LINE) {
      tooLong = true;
      return false;
    }
    line.push_back(char(c));
  }
  return false;
}

// Derives the enlargement from the width alone, then requires the height to match it. Three screen
// widths by three screen heights gives 3. A width that is not a whole multiple of WIDTH fails, and
// so does a height that belongs to another scale.
bool ScaleOf(int width, int height, int& scale) {
  if (width <= 0 || height <= 0 || width % WIDTH != 0) return false;
  scale = width / WIDTH;
  return scale >= 1 && scale <= RECORDING_MAX_SCALE && height == SCREEN_HEIGHT * scale;
}

std::string SizeError(const std::string& path, int width, int height) {
  return path + ": frames of " + std::to_string(width) + "x" + std::to_string(height) +
         " are not the 512x384 screen enlarged 1 to 8 times";
}

bool OpenY4m(const std::string& path, RecordingReader& reader, std::string& error) {
  reader.file = std::fopen(path.c_str(), "rb");
  if (reader.file == nullptr) {
    error = "cannot open " + path;
    return false;
  }
  std::string header;
  bool tooLong = false;
  // The header must start with "YUV4MPEG2 "; its fields are parsed from offset 10 onward.
  if (!ReadLine(reader.file, header, tooLong) || header.compare(0, 10, "YUV4MPEG2 ") != 0) {
    error = path + ": not a YUV4MPEG2 stream";
    return false;
  }
  long width = 0, height = 0, rateNumerator = 0, rateDenominator = 0;
  std::string colour = "420jpeg";
  // Each space-separated token is named by its first letter. Empty tokens from repeated spaces are
  // skipped and unknown letters are ignored. Without a C token the colour stays 420jpeg, which is
  // refused below.
  for (size_t at = 10; at < header.size();) {
    const size_t end = std::min(header.find(' ', at), header.size());
    const std::string token = header.substr(at, end - at);
    at = end + 1;
    if (token.empty()) continue;
    const char* value = token.c_str() + 1;
    char* stop = nullptr;
    switch (token[0]) {
      case 'W': width = std::strtol(value, &stop, 10); break;
      case 'H': height = std::strtol(value, &stop, 10); break;
      case 'F':
        rateNumerator = std::strtol(value, &stop, 10);
        // F holds numerator:denominator, so F30000:1001 gives about 29.97. Without the ':' the
        // denominator stays 0 and the rate is refused.
        rateDenominator = *stop == ':' ? std::strtol(stop + 1, &stop, 10) : 0;
        break;
      case 'C': colour = value; break;
      default: break;
    }
  }
  // Bounding both values here keeps the int casts below from overflowing.
  if (width <= 0 || height <= 0 || width > 65536 || height > 65536) {
    error = path + ": the YUV4MPEG2 header gives no frame size";
    return false;
  }
  if (!ScaleOf(int(width), int(height), reader.scale)) {
    error = SizeError(path, int(width), int(height));
    return false;
  }
  // Only the prefix is compared, so any C value that begins with 444 is accepted.
  if (colour.compare(0, 3, "444") != 0) {
    error = path + ": colour format " + colour + " (only 4:4:4, as --record writes)";
    return false;
  }
  if (rateNumerator <= 0 || rateDenominator <= 0 || double(rateNumerator) / double(rateDenominator) > 1000.0 ||
      double(rateNumerator) / double(rateDenominator) < 1.0) {
    error = path + ": the YUV4MPEG2 header gives no frame rate from 1 to 1000 frames a second";
    return false;
  }
  reader.y4m = true;
  reader.width = int(width);
  reader.height = int(height);
  reader.fps = double(rateNumerator) / double(rateDenominator);
  // One frame is three whole planes in a row (Y, then Cb, then Cr), width × height × 3 bytes, read
  // at once for each frame.
  reader.planes.resize(size_t(width) * size_t(height) * 3);
  return true;
}

bool OpenFolder(const std::string& path, double fps, RecordingReader& reader, std::string& error) {
  std::error_code failed;
  // The error_code form of the iterator stops the loop at the first failure, which is reported
  // just below.
  for (std::filesystem::directory_iterator it(path, failed), end; !failed && it != end; it.increment(failed)) {
    const std::string name = it->path().filename().string();
    // Only names of exactly "frame_", six digits and ".png" count, such as frame_000042.png; every
    // other entry is ignored.
    if (name.size() == 16 && name.compare(0, 6, "frame_") == 0 && name.compare(12, 4, ".png") == 0 &&
        std::all_of(name.begin() + 6, name.begin() + 12, [](char c) { return c >= '0' && c <= '9'; })) {
      reader.pngFiles.push_back(it->path());
    }
  }
  if (failed) {
    error = "cannot read the folder " + path;
    return false;
  }
  if (reader.pngFiles.empty()) {
    error = path + ": no frames (frame_000000.png, ...) in the folder";
    return false;
  }
  // The six-digit zero padding makes path order the frame order. Gaps in the numbering are not
  // noticed.
  std::sort(reader.pngFiles.begin(), reader.pngFiles.end());
  reader.fps = fps;
  return true;
}

bool ReadPngFrame(RecordingReader& reader, std::vector<uint32_t>& argb, std::string& error) {
  // next advances even when this frame fails to read.
  const std::filesystem::path& file = reader.pngFiles[reader.next++];
  const std::string name = file.string();
  std::error_code failed;
  const uintmax_t size = std::filesystem::file_size(file, failed);
  // Files over 256 MiB are refused, which also keeps the size within the int32_t of chunk.size.
  if (failed || size > uintmax_t(256) << 20) {
    error = "cannot read " + name;
    return false;
  }
  MemChunk chunk;
  chunk.name = name;
  chunk.size = int32_t(size);
  chunk.data = std::make_unique<uint8_t[]>(size_t(size) + 1);
  std::FILE* in = std::fopen(name.c_str(), "rb");
  const bool read = in != nullptr && std::fread(chunk.data.get(), 1, size_t(size), in) == size_t(size);
  if (in != nullptr) std::fclose(in);
  if (!read) {
    error = "cannot read " + name;
    return false;
  }
  Image image = DecodePng(std::move(chunk));
  if (image.pixels == nullptr) {
    error = name + ": not a PNG picture that can be decoded";
    ImageFree(image);
    return false;
  }
  int scale = 0;
  // The first frame read sets the size (reader.width is still 0 then), and every later frame must
  // match it exactly.
  const bool fits = ScaleOf(image.width, image.height, scale) &&
                    (reader.width == 0 || (image.width == reader.width && image.height == reader.height));
  if (!fits) {
    error = reader.width == 0 ? SizeError(name, image.width, image.height)
                              : name + ": a frame of another size than the first";
    ImageFree(image);
    return false;
  }
  reader.width = image.width;
  reader.height = image.height;
  reader.scale = scale;
  argb.assign(image.pixels, image.pixels + size_t(image.width) * size_t(image.height));
  ImageFree(image);
  return true;
}

}  // namespace

// Closes the Y4M stream. Copying is deleted, so only one reader ever owns the handle.
RecordingReader::~RecordingReader() {
  if (file != nullptr) std::fclose(file);
}

uint32_t YuvToArgb(int y, int cb, int cr) {
  // The inverse of the recorder's matrix (BT.601 studio range, coefficients in 256ths).
  const double l = y - 16, u = cb - 128, v = cr - 128;
  // Black and white map to the ends: y=16 with cb=cr=128 gives l=u=v=0 and 0xFF000000. y=235 gives
  // 219 × 1.1636 ≈ 254.8, which rounds to 255.
  const double r = 1.1636363636363636 * l - 0.0027472022075732024 * u + 1.5990679135367163 * v;
  const double g = 1.1636363636363636 * l - 0.39128008585006896 * u - 0.818470029127702 * v;
  const double b = 1.1636363636363636 * l + 2.0262578568143494 * u + 0.0017660585620113444 * v;
  // Rounding comes before clamping, so values just outside 0 to 255 end at the nearest bound.
  const auto byte = [](double x) { return uint32_t(std::clamp(std::lround(x), 0L, 255L)); };
  return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

bool OpenRecording(const std::string& path, double pngFps, RecordingReader& reader, std::string& error) {
  reader.path = path;
  std::error_code failed;
  // A directory is read as PNG frames. Any other path, even one that does not exist, goes to
  // OpenY4m, which then reports that it cannot open it.
  if (std::filesystem::is_directory(path, failed)) return OpenFolder(path, pngFps, reader, error);
  return OpenY4m(path, reader, error);
}

bool ReadRecordingFrame(RecordingReader& reader, std::vector<uint32_t>& argb, std::string& error) {
  error.clear();
  if (!reader.y4m) {
    // Past the last PNG file the frames end with error left empty.
    if (reader.next >= reader.pngFiles.size()) return false;
    return ReadPngFrame(reader, argb, error);
  }
  std::string line;
  bool tooLong = false;
  // Only an end of file with no partial line, no overlong line and no read error is a clean end.
  // Leftover bytes after the last frame count as a bad frame header.
  if (!ReadLine(reader.file, line, tooLong)) {
    if (tooLong || !line.empty() || std::ferror(reader.file)) error = reader.path + ": a frame header that is not FRAME";
    return false;
  }
  // Only the "FRAME" prefix is checked; any frame parameters after it are ignored.
  if (line.compare(0, 5, "FRAME") != 0) {
    error = reader.path + ": a frame header that is not FRAME";
    return false;
  }
  if (std::fread(reader.planes.data(), 1, reader.planes.size(), reader.file) != reader.planes.size()) {
    error = reader.path + ": the last frame is cut short";
    return false;
  }
  const size_t n = size_t(reader.width) * size_t(reader.height);
  argb.resize(n);
  const uint8_t* y = reader.planes.data();
  // The planes are not interleaved: pixel i takes Y from offset i, Cb from n + i and Cr from 2n +
  // i.
  for (size_t i = 0; i < n; ++i) argb[i] = YuvToArgb(y[i], y[n + i], y[2 * n + i]);
  return true;
}
