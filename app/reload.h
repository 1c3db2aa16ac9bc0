// Live reload (--watch): when a file of the show changes on disk beside the program, what reads it
// is set up again and the show goes on from the same moment. A file that fails to load leaves the
// show as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/part_dispatch.h"

// What a file is to the show.
enum class FileKind {
  PART_FILE,    // read by the set-up of exactly one part
  SHARED_FILE,  // read by the set-ups of several parts
  ARCHIVE,      // "do0z.avi", where every file not on disk comes from
  MUSIC,        // "qv2.wav" or "qv2.ogg": a change to either may change which the music is
  SYNC,         // "sync.txt", the cue tracks and part start times
  OTHER,        // nothing the show reads
};

// What is run again when a file of a kind changes.
enum class ReloadScope {
  NOTHING,
  PART,   // the set-up of the part that reads it
  SHOW,   // the set-up of the whole show
  MUSIC,  // the music, moved to the show's moment
  SYNC,   // the cue tracks and part start times
};

struct ReloadRule {
  FileKind kind;
  ReloadScope scope;
};

// The one table from a file's kind to what is run again.
inline constexpr ReloadRule RELOAD_RULES[] = {
    {FileKind::PART_FILE, ReloadScope::PART},   {FileKind::SHARED_FILE, ReloadScope::SHOW},
    {FileKind::ARCHIVE, ReloadScope::SHOW},     {FileKind::MUSIC, ReloadScope::MUSIC},
    {FileKind::SYNC, ReloadScope::SYNC},        {FileKind::OTHER, ReloadScope::NOTHING},
};

// Changed files are taken up once none has changed for this long, so that an editor's save (a
// temporary file written, renamed over the old one) is one reload.
constexpr double RELOAD_QUIET_SECONDS = 0.1;
// A trial load that has not ended after this long is stopped and counts as failed.
constexpr double TRIAL_LOAD_SECONDS = 20.0;

struct ReloadState {
  bool watching = false;
  std::vector<std::string> pending;  // changed files waiting for the quiet moment
  double lastChange = 0.0;           // when the last of them was seen, in seconds
};
extern ReloadState reload;

void ReloadReset();

// A file's kind: by name for the archive, the music and the sync file, otherwise by which parts'
// set-ups read it.
FileKind FileKindOf(const std::string& name);
ReloadScope ReloadScopeOf(FileKind kind);

struct ReloadResult {
  bool reloaded = false;  // the show was set up anew, in part or whole, and moved back to its moment
  bool failed = false;    // a file did not load; the show is as it was
  std::string message;    // one line for the overlay
};

// Sets up again whatever reads the named files, trial-loading it first in a child process so that
// a loader that ends the program ends only the child. On success the show is put at the frame of
// the fixed-step run its clock falls on (the seeking history must have been begun); on a failure
// nothing changes and the loaders' messages go to standard error. Either way the overlay's status
// line says what happened, and so does standard error.
ReloadResult ReloadFiles(const std::vector<std::string>& names);

// --watch: watches the working directory and data/ (also a data/ made only later) for changed
// files, and says so on standard error.
bool WatchBegin(std::string& error);
void WatchEnd();
// Called once per turn of the show loop with the time in seconds: collects changed files and
// reloads once they have been quiet for RELOAD_QUIET_SECONDS. True when the show was reloaded.
bool WatchPoll(double now);
