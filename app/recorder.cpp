// Recording the whole show at a fixed step: the frame loop's frames go to a video writer.
#include "app/recorder.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "image/image.h"
#include "base/data_archive.h"
#include "base/pack_path.h"
#include "base/fatal.h"
#include "capture/progress.h"
#include "app/content_check.h"
#include "app/music_file.h"
#include "app/timeline.h"
#include "platform/music.h"
#include "capture/video_writer.h"

namespace {

volatile sig_atomic_t interruptRequested = 0;

void OnInterrupt(int) { interruptRequested = 1; }

// Catches Ctrl-C and SIGTERM once (a second one ends the program the usual way) and ignores
// SIGPIPE, so that an ffmpeg that dies shows up as a failed write; restores all on destruction.
struct SignalGuard {
  struct sigaction oldInterrupt {}, oldTerminate {}, oldPipe {};
  SignalGuard() {
    interruptRequested = 0;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &oldInterrupt);
    sigaction(SIGTERM, &action, &oldTerminate);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &oldPipe);
  }
  ~SignalGuard() {
    sigaction(SIGINT, &oldInterrupt, nullptr);
    sigaction(SIGTERM, &oldTerminate, nullptr);
    sigaction(SIGPIPE, &oldPipe, nullptr);
  }
};

// The music file as the show reads it, read before the show so that ffmpeg gets it from the start.
MemChunk ReadMusic() {
  dataArchive.Open("do0z.avi");
  MemChunk music = ReadMusicFile();
  DataArchiveReset();
  return music;
}

// Why the output cannot be made at all ("" when it can), in the words the writers use: a folder
// of frames is created now, a file is opened for appending (which creates it empty, never
// truncates it).
std::string CannotCreate(const std::string& path, VideoFormat format) {
  std::error_code code;
  if (format == VideoFormat::PNG_FOLDER) {
    std::filesystem::create_directories(path, code);
    return std::filesystem::is_directory(path, code) ? "" : "cannot create the folder " + path;
  }
  std::FILE* probe = std::fopen(path.c_str(), "ab");
  if (probe == nullptr) return "cannot create " + path + ": " + std::strerror(errno);
  std::fclose(probe);
  return "";
}

}  // namespace

ShowConfig HeadlessShowConfig(int fps) {
  ShowConfig config;
  config.present = false;
  config.clock = ShowClockSource::FIXED_STEP;
  config.fps = fps;
  config.audio = false;
  return config;
}

int ShowFrameCount(int fps) { return ShowFrameCountFrom(fps, 0.0f, nullptr); }

int ShowFrameCountFrom(int fps, float startSeconds, float* firstClock) {
  // The same float arithmetic as the frame loop: FrameTimer::TickFixed's step added to showClock.
  float step = float(1.0 / fps);
  float clock = 0.0f;
  int frames = 0;
  for (;;) {
    clock += step;
    if (clock > SHOW_LENGTH) return frames;
    if (clock < startSeconds) continue;
    if (frames == 0 && firstClock != nullptr) *firstClock = clock;
    ++frames;
  }
}

std::string OutputRefusal(const RecordRequest& request) {
  namespace fs = std::filesystem;
  std::error_code error;
  // The files of the output that exist already: the file itself, or in a folder of frames the
  // music file (under any of its names) and any frame file.
  std::vector<std::string> existing;
  if (VideoFormatOf(request.path) == VideoFormat::PNG_FOLDER) {
    const fs::path folder(request.path);
    for (const char* name : MUSIC_FILE_NAMES) {
      if (fs::exists(folder / name, error)) existing.push_back((folder / name).string());
    }
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
      const std::string name = entry->path().filename().string();
      if (name.rfind("frame_", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
        existing.push_back(entry->path().string());
        break;
      }
    }
  } else if (fs::exists(fs::symlink_status(request.path, error))) {
    existing.push_back(request.path);
  }
  std::vector<std::string> showFiles = ShowFileNames();
  for (const std::string& path : existing) {
    // The archive where the show finds it: beside the program or installed as well as here.
    const std::string showFile = ShowFileAt(path, PackPath("do0z.avi").c_str(), showFiles);
    if (!showFile.empty()) {
      return "refusing to record onto " + path + ": it is the show's own \"" + showFile +
             "\", which the show reads; choose another name";
    }
  }
  if (!existing.empty() && !request.overwrite) {
    return existing.front() + " exists already from an earlier recording; give --overwrite to replace it, "
           "or choose another name";
  }
  return "";
}

int RecordShow(const RecordRequest& request) {
  VideoFormat format = VideoFormatOf(request.path);
  FrameFormat frameFormat;
  frameFormat.width = WIDTH;
  frameFormat.height = SCREEN_HEIGHT;
  frameFormat.fps = request.fps;
  frameFormat.scale = request.scale > 0 ? request.scale : (format == VideoFormat::FFMPEG ? 2 : 1);

  // Nothing is written before the output is known to be fair to write.
  const std::string refusal = OutputRefusal(request);
  if (!refusal.empty()) {
    std::fprintf(stderr, "qvdemo: %s\n", refusal.c_str());
    return EXIT_RECORD_FAILED;
  }
  float firstClock = 0.0f;
  int totalFrames = ShowFrameCountFrom(request.fps, request.startSeconds, &firstClock);
  if (request.maxFrames > 0 && request.maxFrames < totalFrames) totalFrames = request.maxFrames;

  // A place the output cannot be made is reported before the music is read and the show loads.
  std::string error = CannotCreate(request.path, format);
  if (!error.empty()) {
    std::fprintf(stderr, "qvdemo: %s\n", error.c_str());
    return EXIT_RECORD_FAILED;
  }

  // Ctrl-C from here on ends the recording through the show's normal end, with the file completed.
  SignalGuard signals;
  // Y4M carries no sound: the music is not even read.
  const bool withSound = format != VideoFormat::Y4M;
  MemChunk music = withSound ? ReadMusic() : MemChunk{};
  RecordedMusic recorded{{}, music.name};
  if (withSound && music.size > 0) {
    recorded.bytes = {music.data.get(), size_t(music.size)};
    // Music the show could not play is left out, as the show runs silent then.
    const std::string reason = MusicProbe(recorded.bytes);
    if (!reason.empty()) {
      std::printf("Error in music!\n%s\n", reason.c_str());
      std::fflush(stdout);
      std::fprintf(stderr, "qvdemo: \"%s\" cannot be played: the recording has no sound\n", music.name.c_str());
      recorded.bytes = {};
    }
  } else if (withSound) {
    std::fprintf(stderr, "qvdemo: no music found (\"%s\" or \"%s\"): the recording has no sound\n",
                 MUSIC_FILE_NAMES[0], MUSIC_FILE_NAMES[1]);
  }
  std::unique_ptr<VideoWriter> writer = OpenVideoWriter(request.path, frameFormat, recorded, error, firstClock);
  if (writer == nullptr) {
    std::fprintf(stderr, "qvdemo: %s\n", error.c_str());
    return EXIT_RECORD_FAILED;
  }
  music = MemChunk{};

  ProgressBar progress;
  int framesWritten = 0;
  float lastClock = 0.0f;
  bool writeFailed = false;

  ShowConfig config = HeadlessShowConfig(request.fps);
  config.startSeconds = request.startSeconds;
  config.gentle = request.gentle;
  config.stopRequested = [] { return interruptRequested != 0; };
  config.onFrame = [&](int, float showClock, const uint32_t* screen) {
    if (framesWritten == 0) progress.Start(totalFrames);
    if (!writer->WriteFrame(screen)) {
      writeFailed = true;
      return false;
    }
    ++framesWritten;
    lastClock = showClock;
    progress.Update(framesWritten, showClock);
    return framesWritten < totalFrames;
  };
  int code = RunShow(config);
  if (framesWritten > 0) progress.Finish(framesWritten, lastClock);

  bool finished = writer->Finish();
  if (writeFailed || !finished) {
    std::fprintf(stderr, "qvdemo: %s\n", writer->error().c_str());
    return EXIT_RECORD_FAILED;
  }
  if (code != EXIT_NORMAL) return code;
  if (interruptRequested != 0) {
    std::fprintf(stderr, "qvdemo: stopped: %s holds %.1f s of the show up to %.1f s (%d frames)\n",
                 request.path.c_str(), double(framesWritten) / request.fps, double(lastClock), framesWritten);
    return EXIT_INTERRUPTED;
  }
  std::fprintf(stderr, "qvdemo: recorded %d frames (the show from %.1f s to %.1f s at %d fps) to %s\n",
               framesWritten, double(firstClock), double(lastClock), request.fps, request.path.c_str());
  return EXIT_NORMAL;
}
