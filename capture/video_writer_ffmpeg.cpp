// The ffmpeg writer: raw frames piped into an ffmpeg process started without a shell, the show's
// music file fed to it through a second pipe (no temporary file).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <thread>
#include <vector>

#include "base/replacing_file.h"
#include "capture/video_writer.h"

extern char** environ;

namespace {

bool IsH264Container(const std::string& path) {
  static constexpr const char* EXTENSIONS[] = {".mp4", ".m4v", ".mov", ".mkv"};
  std::string lower = path;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* extension : EXTENSIONS) {
    size_t n = std::strlen(extension);
    if (lower.size() >= n && lower.compare(lower.size() - n, n, extension) == 0) return true;
  }
  return false;
}

bool HasExtension(const std::string& path, const char* extension) {
  size_t n = std::strlen(extension);
  return path.size() >= n && strcasecmp(path.c_str() + path.size() - n, extension) == 0;
}

// Writes the whole buffer, through interruptions by signals and short writes of a full pipe.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= size_t(written);
  }
  return true;
}

// Feeds the music bytes into the write end of a pipe on a thread of its own, so that ffmpeg can
// read sound and pictures in whatever order it wants. SIGPIPE is blocked on that thread: once
// ffmpeg has what it needs (-shortest) it closes the pipe, and the write just fails.
class MusicFeed {
 public:
  MusicFeed(int pipe, std::span<const uint8_t> music) : bytes_(music.begin(), music.end()) {
    worker_ = std::thread([this, pipe] {
      sigset_t block;
      sigemptyset(&block);
      sigaddset(&block, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &block, nullptr);
      WriteAll(pipe, bytes_.data(), bytes_.size());
      ::close(pipe);
    });
  }
  ~MusicFeed() {
    if (worker_.joinable()) worker_.join();
  }
  MusicFeed(const MusicFeed&) = delete;
  MusicFeed& operator=(const MusicFeed&) = delete;

 private:
  std::vector<uint8_t> bytes_;
  std::thread worker_;
};

class FfmpegWriter : public VideoWriter {
 public:
  FfmpegWriter(pid_t child, int pipe, std::unique_ptr<MusicFeed> music, const FrameFormat& frameFormat,
               std::unique_ptr<ReplacingFile> output)
      : child_(child), pipe_(pipe), music_(std::move(music)),
        frameBytes_(size_t(frameFormat.width) * size_t(frameFormat.height) * 4), output_(std::move(output)) {}
  ~FfmpegWriter() override { Finish(); }

  bool WriteFrame(const uint32_t* argb) override {
    if (pipe_ < 0) return false;
    if (!WriteAll(pipe_, reinterpret_cast<const uint8_t*>(argb), frameBytes_)) {
      error_ = "ffmpeg stopped before the end of the show (its message is above)";
      return false;
    }
    return true;
  }

  bool Finish() override {
    if (child_ <= 0) return error_.empty();
    // End of input: ffmpeg encodes what it has, writes the file's index and exits.
    ::close(pipe_);
    pipe_ = -1;
    int status = 0;
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
    // ffmpeg has ended, so the music pipe has no reader left and the feed ends too.
    music_.reset();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      if (error_.empty()) error_ = "ffmpeg failed (its message is above)";
    }
    // What ffmpeg completed takes the output's name; what it could not is removed.
    if (!error_.empty()) {
      output_->Discard();
      return false;
    }
    return output_->Commit(error_);
  }

 private:
  pid_t child_;
  int pipe_;
  std::unique_ptr<MusicFeed> music_;
  size_t frameBytes_;
  std::unique_ptr<ReplacingFile> output_;  // the new file ffmpeg writes, renamed over the path at the end
};

// The descriptor on which ffmpeg reads the music.
constexpr int MUSIC_FD = 3;

}  // namespace

std::string FindProgram(const std::string& name, const std::string& searchPath) {
  auto runnable = [](const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
  };
  if (name.find('/') != std::string::npos) return runnable(name) ? name : "";
  size_t start = 0;
  while (start <= searchPath.size()) {
    size_t end = searchPath.find(':', start);
    if (end == std::string::npos) end = searchPath.size();
    // An empty entry means the working directory.
    std::string folder = end > start ? searchPath.substr(start, end - start) : ".";
    std::string candidate = folder + "/" + name;
    if (runnable(candidate)) return candidate;
    start = end + 1;
  }
  return "";
}

std::string FfmpegMissingMessage(const std::string& outputPath) {
  return "cannot record " + outputPath +
         ": ffmpeg is not installed. Install the Debian package \"ffmpeg\" (sudo apt-get install ffmpeg), "
         "or record to a .y4m file or a folder of PNG frames, which need no ffmpeg.";
}

std::string FfmpegFileName(const std::string& path) {
  // ffmpeg reads "name:rest" as a protocol ("pipe:1.mkv" would be standard output); "file:" makes
  // every path a file.
  return "file:" + path;
}

std::vector<std::string> FfmpegArguments(const std::string& outputPath, const FrameFormat& frameFormat,
                                         const std::string& musicInput, double musicStart) {
  std::vector<std::string> args = {
      "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
      // The screen buffer as it is in memory: ARGB words are B, G, R, A bytes; alpha is unused.
      "-f", "rawvideo", "-pixel_format", "bgr0",
      "-video_size", std::to_string(frameFormat.width) + "x" + std::to_string(frameFormat.height),
      "-framerate", std::to_string(frameFormat.fps), "-i", "pipe:0"};
  if (!musicInput.empty()) {
    // Frame k of the video (time k / fps) shows the show at musicStart + k / fps: the music is
    // cut to begin at musicStart, so that picture and sound meet exactly. Then it is padded with
    // silence and cut where the video ends (also when the recording was stopped).
    char start[32];
    std::snprintf(start, sizeof start, "%.9f", musicStart);
    args.insert(args.end(), {"-i", musicInput, "-map", "0:v", "-map", "1:a", "-af",
                             std::string("atrim=start=") + start + ",asetpts=PTS-STARTPTS,apad",
                             "-shortest"});
  }
  if (IsH264Container(outputPath)) {
    bool chromaHalved = frameFormat.scale % 2 == 0;
    // One scaler pass enlarges by whole pixels and converts to Y'CbCr with the BT.709 matrix,
    // which the stream is tagged with, so that players do not guess the colours from the size.
    std::string filter = "scale=" + std::to_string(frameFormat.width * frameFormat.scale) + ":" +
                         std::to_string(frameFormat.height * frameFormat.scale) +
                         ":flags=neighbor:out_color_matrix=bt709:out_range=tv,format=" +
                         (chromaHalved ? "yuv420p" : "yuv444p");
    args.insert(args.end(), {"-vf", filter, "-c:v", "libx264", "-preset", "veryfast", "-tune", "animation",
                             "-crf", "16", "-colorspace", "bt709", "-color_primaries", "bt709",
                             "-color_trc", "bt709", "-color_range", "tv"});
    if (!musicInput.empty()) args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k"});
    if (!HasExtension(outputPath, ".mkv")) args.insert(args.end(), {"-movflags", "+faststart"});
  } else if (frameFormat.scale != 1) {
    args.insert(args.end(), {"-vf", "scale=iw*" + std::to_string(frameFormat.scale) + ":ih*" +
                                        std::to_string(frameFormat.scale) + ":flags=neighbor"});
  }
  args.push_back(FfmpegFileName(outputPath));
  return args;
}

std::unique_ptr<VideoWriter> OpenFfmpegWriter(const std::string& path, const FrameFormat& frameFormat,
                                              std::span<const uint8_t> music, std::string& error,
                                              double musicStart) {
  const char* searchPath = std::getenv("PATH");
  std::string program = FindProgram("ffmpeg", searchPath != nullptr ? searchPath : "/usr/bin:/bin");
  if (program.empty()) {
    error = FfmpegMissingMessage(path);
    return nullptr;
  }
  // ffmpeg writes a new file beside the path, with its extension so that ffmpeg picks the same
  // format, and it is renamed over the path when complete: a link there is replaced, never written
  // through, and a failed run leaves the path as it was. A place that cannot take it is reported now.
  auto output = std::make_unique<ReplacingFile>();
  if (!output->Open(path, error, true) || !output->CloseStream(error)) return nullptr;

  std::vector<std::string> args =
      FfmpegArguments(output->temporary(), frameFormat, music.empty() ? "" : "pipe:3", musicStart);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int fds[2];
  int musicFds[2] = {-1, -1};
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("cannot create a pipe to ffmpeg: ") + std::strerror(errno);
    return nullptr;
  }
  if (!music.empty() && ::pipe2(musicFds, O_CLOEXEC) != 0) {
    error = std::string("cannot create a pipe to ffmpeg: ") + std::strerror(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  if (musicFds[0] >= 0) posix_spawn_file_actions_adddup2(&actions, musicFds[0], MUSIC_FD);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own process group: Ctrl-C on the terminal reaches only us, and we end the stream cleanly.
  // Default dispositions, whatever we ignore or catch while recording.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  int result = ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(fds[0]);
  if (musicFds[0] >= 0) ::close(musicFds[0]);
  if (result != 0) {
    ::close(fds[1]);
    if (musicFds[1] >= 0) ::close(musicFds[1]);
    error = "cannot start " + program + ": " + std::strerror(result);
    return nullptr;
  }
  std::unique_ptr<MusicFeed> feed;
  if (musicFds[1] >= 0) feed = std::make_unique<MusicFeed>(musicFds[1], music);
  return std::make_unique<FfmpegWriter>(child, fds[1], std::move(feed), frameFormat, std::move(output));
}
