// Program entry: reads the command line, then brings the show up, runs it and shuts it down.
#include <cstdio>
#include <string>

#include "app/benchmark.h"
#include "app/content_check.h"
#include "app/flash_report.h"
#include "app/options.h"
#include "app/recorder.h"
#include "app/show.h"
#include "app/startup_timing.h"
#include "app/sync_file.h"
#include "app/tap.h"
#include "app/timeline.h"
#include "base/data_archive.h"
#include "base/fatal.h"
#include "base/pack_path.h"

namespace {

// Reads sync.txt (disk over archive) and installs it, before anything else is set up: the start
// moment of --part comes from it, and a broken file ends the program at once, before the long
// set-up and before a window opens. A looping show keeps the sync it started with.
bool InstallShowSync(SyncTables& tables) {
  std::string error;
  dataArchive.Open("do0z.avi");
  const bool loaded = ReadShowSync(tables, error);
  DataArchiveReset();
  if (!loaded || !InstallSync(tables)) {
    std::fprintf(stderr, "qvdemo: %s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  StartupTimingBegin();
  // The pack is looked for beside the program and in the installed data folders as well.
  packLookup.folders = PackFolders(PackPlacesOfProcess());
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
  if (!options.writeSync.empty()) {
    if (!WriteTextFile(options.writeSync, WriteSyncText(BuiltInSync()), false, error)) {
      std::fprintf(stderr, "qvdemo: %s\n", error.c_str());
      return EXIT_RECORD_FAILED;
    }
    std::fprintf(stderr, "qvdemo: wrote the built-in sync to %s\n", options.writeSync.c_str());
    return EXIT_NORMAL;
  }
  if (options.check) return CheckContent(options.checkArchive.c_str());
  if (!options.flashReport.empty()) {
    return RunFlashReport({options.flashReport, double(options.fps), options.chart, options.flashLimit,
                           double(options.startSeconds)});
  }

  SyncTables sync;
  if (!InstallShowSync(sync)) return EXIT_FATAL_DATA;
  NoteStartupStage("options and sync read");
  const float startSeconds =
      options.startPart > 0 ? showSync.partStartTimes[options.startPart - 1] : options.startSeconds;

  if (!options.record.empty()) {
    return RecordShow({options.record, options.fps, options.scale, options.frames, startSeconds, options.overwrite,
                        options.gentle});
  }
  if (options.bench) return RunBenchmark({options.fps, options.frames, startSeconds, options.gentle});
  if (options.benchSeek) return RunSeekBenchmark({options.fps, 0, 0.0f});

  ShowConfig config;
  config.presenterOptions.windowed = options.windowed;
  config.presenterOptions.vsync = options.vsync;
  config.presenterOptions.integerScale = options.integerScale;
  config.presenterOptions.linearFilter = options.linearFilter;
  config.audio = !options.mute;
  config.startSeconds = startSeconds;
  config.loop = options.loop;
  config.showFps = options.showFps;
  config.gentle = options.gentle;
  config.watch = options.watch;
  if (options.tap > 0) return RunTapSession(config, options.tap, sync, SYNC_FILE_NAME);
  return RunShow(config);
}
