// Recording the whole show at a fixed step: the frame loop's frames go to a video writer.
#include "app/recorder.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "image/image.h"
#include "base/data_archive.h"
#include "base/pack_path.h"
#include "base/fatal.h"
#include "base/replacing_file.h"
#include "capture/progress.h"
#include "app/music_file.h"
#include "app/reload.h"
#include "app/show_files.h"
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

constexpr const char* ARCHIVE_NAME = "do0z.avi";

// Why the output cannot be made at all ("" when it can), in the words the writers use: a folder
// of frames is created now (created says whether it was not there), a file's folder must take a
// new file, which is tried and removed again.
std::string CannotCreate(const std::string& path, VideoFormat format, bool& created) {
  std::error_code code;
  created = false;
  if (format == VideoFormat::PNG_FOLDER) {
    created = std::filesystem::create_directories(path, code);
    return std::filesystem::is_directory(path, code) ? "" : "cannot create the folder " + path;
  }
  if (format == VideoFormat::FFMPEG) {
    const char* searchPath = std::getenv("PATH");
    if (FindProgram("ffmpeg", searchPath != nullptr ? searchPath : "/usr/bin:/bin").empty()) {
      return FfmpegMissingMessage(path);
    }
  }
  ReplacingFile probe;
  std::string error;
  return probe.Open(path, error) ? "" : error;
}

// The refusal for an output that is a file of the show, given the show's files.
std::string ShowFileRefusal(const RecordRequest& request, const ShowFileSet& files) {
  const bool folder = VideoFormatOf(request.path) == VideoFormat::PNG_FOLDER;
  const std::string showFile = folder ? ReplacedShowFileInFolder(files, request.path) : ReplacedShowFile(files, request.path);
  if (showFile.empty()) return "";
  return "refusing to record onto " + request.path + ": " + (folder ? "its files would replace" : "it is") +
         " the show's own \"" + showFile + "\", which the show reads; choose another name";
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

std::string OutputRefusal(const RecordRequest& request) {
  namespace fs = std::filesystem;
  std::error_code error;
  // Never onto a file the show reads, under any name, nor onto a name the show would read.
  const std::string showFile = ShowFileRefusal(request, GatherShowFiles(ARCHIVE_NAME));
  if (!showFile.empty()) return showFile;
  // The files of the output that exist already: the file itself, or in a folder of frames the
  // music file (under any of its names) and any frame file.
  std::string existing;
  if (VideoFormatOf(request.path) == VideoFormat::PNG_FOLDER) {
    for (fs::directory_iterator entry(request.path, error), end; !error && entry != end; entry.increment(error)) {
      if (IsRecordingFileName(entry->path().filename().string())) {
        existing = entry->path().string();
        break;
      }
    }
  } else if (fs::exists(fs::symlink_status(request.path, error))) {
    existing = request.path;
  }
  if (!existing.empty() && !request.overwrite) {
    return existing + " exists already from an earlier recording; give --overwrite to replace it, "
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
  // The video's music ends with the recording, whatever the music file says of its own length.
  frameFormat.frames = totalFrames;

  // A place the output cannot be made is reported before the music is read and the show loads.
  bool createdFolder = false;
  std::string error = CannotCreate(request.path, format, createdFolder);
  if (!error.empty()) {
    std::fprintf(stderr, "qvdemo: %s\n", error.c_str());
    return EXIT_RECORD_FAILED;
  }
  // A failed recording leaves nothing behind: not even the folder it made for the frames.
  auto failed = [&](const std::string& message) {
    std::fprintf(stderr, "qvdemo: %s\n", message.c_str());
    std::error_code ignored;
    if (createdFolder) std::filesystem::remove(request.path, ignored);  // only when empty
    return EXIT_RECORD_FAILED;
  };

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
  // The output is opened at the first frame, once the show's set-up has read every file it reads:
  // what the parts read by the names their scenes give (objects, motions, another archive) is
  // then known, and the output must be none of those either.
  std::unique_ptr<VideoWriter> writer;
  std::string openError;

  ProgressBar progress;
  int framesWritten = 0;
  float lastClock = 0.0f;
  bool writeFailed = false;

  ShowConfig config = HeadlessShowConfig(request.fps);
  config.startSeconds = request.startSeconds;
  config.gentle = request.gentle;
  config.stopRequested = [] { return interruptRequested != 0; };
  config.onFrame = [&](int, float showClock, const uint32_t* screen) {
    if (writer == nullptr) {
      std::vector<std::string> read;
      for (const PartSetUpRecord& setUp : partSetUps) read.insert(read.end(), setUp.files.begin(), setUp.files.end());
      if (!dataArchive.name.empty()) read.push_back(dataArchive.name);
      openError = ShowFileRefusal(request, GatherShowFiles(ARCHIVE_NAME, read));
      if (openError.empty()) writer = OpenVideoWriter(request.path, frameFormat, recorded, openError, firstClock);
      recorded.bytes = {};
      music = MemChunk{};
      if (writer == nullptr) return false;
    }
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

  if (!openError.empty()) return failed(openError);
  if (writer == nullptr) {
    // Stopped (Ctrl-C, or a fatal error the show reported) before the first frame: nothing was made.
    failed(code != EXIT_NORMAL ? "the show ended before its first frame; nothing was recorded"
                               : "stopped before the first frame; nothing was recorded");
    return code != EXIT_NORMAL ? code : EXIT_INTERRUPTED;
  }
  bool finished = writer->Finish();
  if (writeFailed || !finished) return failed(writer->error());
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
