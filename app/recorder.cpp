// Recording the whole show at a fixed step: the frame loop's frames go to a video writer.
#include "app/recorder.h"

#include <signal.h>

#include <cstdio>
#include <memory>

#include "image/image.h"
#include "base/data_archive.h"
#include "base/fatal.h"
#include "capture/progress.h"
#include "app/timeline.h"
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
  MemChunk music = dataArchive.Read("qv2.wav");
  DataArchiveReset();
  return music;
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

int ShowFrameCount(int fps) {
  // The same float arithmetic as the frame loop: FrameTimer::TickFixed's step added to showClock.
  float step = float(1.0 / fps);
  float clock = 0.0f;
  int frames = 0;
  for (;;) {
    clock += step;
    if (clock > SHOW_LENGTH) return frames;
    ++frames;
  }
}

int RecordShow(const RecordRequest& request) {
  VideoFormat format = VideoFormatOf(request.path);
  FrameFormat frameFormat;
  frameFormat.width = WIDTH;
  frameFormat.height = SCREEN_HEIGHT;
  frameFormat.fps = request.fps;
  frameFormat.scale = request.scale > 0 ? request.scale : (format == VideoFormat::FFMPEG ? 2 : 1);

  MemChunk music = ReadMusic();
  std::span<const uint8_t> musicBytes;
  if (music.size > 0) musicBytes = {music.data.get(), size_t(music.size)};
  else std::fprintf(stderr, "qvdemo: \"qv2.wav\" not found: the recording has no sound\n");
  std::string error;
  std::unique_ptr<VideoWriter> writer = OpenVideoWriter(request.path, frameFormat, musicBytes, error);
  if (writer == nullptr) {
    std::fprintf(stderr, "qvdemo: %s\n", error.c_str());
    return EXIT_RECORD_FAILED;
  }
  music = MemChunk{};

  int totalFrames = ShowFrameCount(request.fps);
  if (request.maxFrames > 0 && request.maxFrames < totalFrames) totalFrames = request.maxFrames;
  SignalGuard signals;
  ProgressBar progress;
  int framesWritten = 0;
  float lastClock = 0.0f;
  bool writeFailed = false;

  ShowConfig config = HeadlessShowConfig(request.fps);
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
    std::fprintf(stderr, "qvdemo: stopped: %s holds the first %.1f s of the show (%d frames)\n",
                 request.path.c_str(), double(lastClock), framesWritten);
    return EXIT_INTERRUPTED;
  }
  std::fprintf(stderr, "qvdemo: recorded %d frames (%.1f s of show at %d fps) to %s\n", framesWritten,
               double(lastClock), request.fps, request.path.c_str());
  return EXIT_NORMAL;
}
