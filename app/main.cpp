// Program entry: reads the command line, then brings the show up, runs it and shuts it down.
#include <cstdio>
#include <string>

#include "app/content_check.h"
#include "base/fatal.h"
#include "app/benchmark.h"
#include "app/options.h"
#include "app/recorder.h"
#include "app/show.h"

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "qvdemo: %s\n%s", error.c_str(), UsageText().c_str());
    return EXIT_USAGE;
  }
  if (options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return EXIT_NORMAL;
  }
  if (options.version) {
    std::printf("qvdemo %s (%s)\n", QV_VERSION, QV_BUILD_TYPE);
    return EXIT_NORMAL;
  }
  if (options.check) return CheckContent(options.checkArchive.c_str());

  if (!options.record.empty()) {
    return RecordShow({options.record, options.fps, options.scale, options.frames, options.startSeconds,
                       options.overwrite});
  }
  if (options.bench) return RunBenchmark({options.fps, options.frames, options.startSeconds});

  ShowConfig config;
  config.presenterOptions.windowed = options.windowed;
  config.presenterOptions.vsync = options.vsync;
  config.presenterOptions.integerScale = options.integerScale;
  config.presenterOptions.linearFilter = options.linearFilter;
  config.audio = !options.mute;
  config.startSeconds = options.startSeconds;
  config.loop = options.loop;
  config.showFps = options.showFps;
  return RunShow(config);
}
