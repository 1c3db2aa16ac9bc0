// The ffmpeg writer: raw frames piped into an ffmpeg process started without a shell, the show's
// music file fed to it through a second pipe (no temporary file).
#include <fcntl.h>
#include <signal.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/prctl.h>
#define QV_HAVE_PDEATHSIG 1
#endif
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <ctime>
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
// ffmpeg has what it needs (-shortest) it closes the pipe, and the write just fails. So are
// Ctrl-C and SIGTERM, which thus reach the thread that waits for ffmpeg, however full the pipe.
class MusicFeed {
 public:
  MusicFeed(int pipe, std::span<const uint8_t> music) : bytes_(music.begin(), music.end()) {
    worker_ = std::thread([this, pipe] {
      sigset_t block;
      sigemptyset(&block);
      sigaddset(&block, SIGPIPE);
      sigaddset(&block, SIGINT);
      sigaddset(&block, SIGTERM);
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

// The descriptor on which ffmpeg reads the music.
constexpr int MUSIC_FD = 3;

// How long ffmpeg may take to complete the file once asked to stop before it is killed.
constexpr int STOP_GRACE_MS = 3000;

// Starts program with argv: the frames pipe as its standard input and the music pipe (or -1) as
// MUSIC_FD, in a process group of its own (Ctrl-C on the terminal reaches only us, and we end the
// stream cleanly), with the default dispositions of the signals we catch or ignore while
// recording. It is tied to the calling thread, the program's main thread: should that end without
// reaping it (a crash, a fatal error, SIGKILL, a second Ctrl-C), the kernel kills ffmpeg too, so
// that it never outlives the program. 0 with *child set, or the errno of what failed.
int StartFfmpeg(const std::string& program, const std::vector<char*>& argv, int framesFd, int musicFd,
                pid_t* child) {
  // The child reports a failed exec through this pipe; a successful exec closes it.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return errno;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int error = errno;
    ::close(report[0]);
    ::close(report[1]);
    return error;
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here to the exec: the program may have other threads.
#ifdef QV_HAVE_PDEATHSIG
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    // The program may have died before the line above took effect.
    if (::getppid() != parent) ::_exit(127);
    ::setpgid(0, 0);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int number : {SIGPIPE, SIGINT, SIGTERM}) ::sigaction(number, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (::dup2(framesFd, STDIN_FILENO) < 0 || (musicFd >= 0 && ::dup2(musicFd, MUSIC_FD) < 0)) {
      const int error = errno;
      ssize_t written = ::write(report[1], &error, sizeof error);
      (void)written;
      ::_exit(127);
    }
    ::execve(program.c_str(), argv.data(), environ);
    const int error = errno;
    ssize_t written = ::write(report[1], &error, sizeof error);
    (void)written;
    ::_exit(127);
  }
  ::close(report[1]);
  int error = 0;
  ssize_t got;
  while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (got == ssize_t(sizeof error)) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return error;
  }
  *child = pid;
  return 0;
}

// Waits for ffmpeg to end and reaps it; returns its wait status. A signal that interrupts the
// wait (the program catches only Ctrl-C and SIGTERM while it records) means the user wants out
// while ffmpeg is still busy: ffmpeg is asked to stop, which it does by completing the file as far
// as it goes, and is killed when it has not done so within STOP_GRACE_MS; *stopped says so.
int WaitForFfmpeg(pid_t child, bool* stopped) {
  int status = 0;
  *stopped = false;
  if (::waitpid(child, &status, 0) == child) return status;
  if (errno != EINTR) return status;
  *stopped = true;
  ::kill(child, SIGTERM);
  for (int waited = 0; waited < STOP_GRACE_MS; waited += 10) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) return status;
    const struct timespec pause {0, 10'000'000};
    ::nanosleep(&pause, nullptr);
  }
  ::kill(child, SIGKILL);
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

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
    bool stopped = false;
    const int status = WaitForFfmpeg(child_, &stopped);
    child_ = -1;
    // ffmpeg has ended, so the music pipe has no reader left and the feed ends too.
    music_.reset();
    if (stopped && error_.empty()) error_ = "stopped while ffmpeg was still completing the video";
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
  const double length = frameFormat.frames > 0 ? double(frameFormat.frames) / frameFormat.fps : 0.0;
  if (!musicInput.empty()) {
    // Frame k of the video (time k / fps) shows the show at musicStart + k / fps: the music is
    // cut to begin at musicStart, so that picture and sound meet exactly, and to end with the
    // recording. Then it is padded with silence and cut where the video ends (also when the
    // recording was stopped). The samples are timed by their count from the first, as the show's
    // mixer plays them, never by the file's own timestamps: an Ogg file whose granule positions
    // say 2^62 plays in the show, but its timestamps would keep ffmpeg waiting for sound that
    // never comes.
    char trim[80];
    if (length > 0) {
      std::snprintf(trim, sizeof trim, "atrim=start=%.9f:end=%.9f", musicStart, musicStart + length);
    } else {
      std::snprintf(trim, sizeof trim, "atrim=start=%.9f", musicStart);
    }
    args.insert(args.end(), {"-i", musicInput, "-map", "0:v", "-map", "1:a", "-af",
                             std::string("asetpts=N/SR/TB,") + trim + ",asetpts=PTS-STARTPTS,apad",
                             "-shortest"});
  }
  if (length > 0) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.9f", length);
    args.insert(args.end(), {"-t", seconds});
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
  pid_t child = 0;
  int result = StartFfmpeg(program, argv, fds[0], musicFds[0], &child);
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
