// Live reload: which part reads which file, trial loads in a child process, loading exactly the
// trial's bytes for real, and going on from the same moment through the seeking history.
#include "app/reload.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/music_file.h"
#include "app/overlay.h"
#include "app/scrub.h"
#include "app/show_frame.h"
#include "app/sync_file.h"
#include "app/timeline.h"
#include "app/viewer_controls.h"
#include "base/data_archive.h"
#include "base/frame_timer.h"
#include "base/fatal.h"
#include "base/fnv1a.h"
#include "image/image.h"
#include "parts/parts.h"
#include "platform/file_watch.h"
#include "platform/music.h"
#include "render/render_state.h"

ReloadState reload;

namespace {

constexpr const char* ARCHIVE_NAME = "do0z.avi";
constexpr const char* SYNC_NAME = SYNC_FILE_NAME;

// One file a trial load read, as it found it.
struct ReadRecord {
  std::string name;
  bool found = false;
  uint32_t size = 0;
  uint64_t hash = 0;
};

ReadRecord RecordOf(const MemChunk& chunk) {
  ReadRecord record;
  record.name = chunk.name;
  record.found = chunk.size > 0 && chunk.data != nullptr;
  record.size = record.found ? uint32_t(chunk.size) : 0;
  record.hash = record.found ? Fnv1a64(chunk.data.get(), size_t(chunk.size)) : 0;
  return record;
}

// What a trial load reported back.
struct TrialOutcome {
  bool loaded = false;
  std::string output;  // everything the load printed, its error messages included
  std::string error;   // the text of the message box a failed load showed, if it showed one
  std::vector<ReadRecord> reads;
  uint32_t randomAfter = 0;
  int texturesMade = 0;
};

// The child's side. Its messages go to the output pipe; its reads, the generator and the textures
// it made to the log pipe, which is complete only when the load came through.
std::vector<ReadRecord> trialReads;
int trialLogFd = -1;
std::string trialMessage;  // the last message box's text

void LogTrialReads() {
  dataArchive.readHook = [](const MemChunk& chunk) { trialReads.push_back(RecordOf(chunk)); };
}

void WriteAll(int fd, const void* data, size_t size);

constexpr uint32_t LOG_END = 0x454E4F44;    // the log's last word: the load came through
constexpr uint32_t LOG_ERROR = 0x52524F45;  // the log's first word when it holds a failure's message

// The exit hook of the child: a load that ends the program ends the trial, saying why.
[[noreturn]] void EndTrialChild(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  if (!trialMessage.empty()) {
    const uint32_t header[2] = {LOG_ERROR, uint32_t(trialMessage.size())};
    if (write(trialLogFd, header, sizeof header) == ssize_t(sizeof header)) {
      [[maybe_unused]] const ssize_t done = write(trialLogFd, trialMessage.data(), trialMessage.size());
    }
  }
  _exit(code == 0 ? 1 : code & 0xFF);
}

void WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t done = write(fd, bytes, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) EndTrialChild(1);
    bytes += done;
    size -= size_t(done);
  }
}

template <typename T>
void WriteValue(int fd, T value) {
  WriteAll(fd, &value, sizeof value);
}

void WriteTrialLog(int texturesBefore) {
  WriteValue(trialLogFd, uint32_t(trialReads.size()));
  for (const ReadRecord& read : trialReads) {
    WriteValue(trialLogFd, uint32_t(read.name.size()));
    WriteAll(trialLogFd, read.name.data(), read.name.size());
    WriteValue(trialLogFd, uint8_t(read.found));
    WriteValue(trialLogFd, read.size);
    WriteValue(trialLogFd, read.hash);
  }
  WriteValue(trialLogFd, partRandom.state);
  WriteValue(trialLogFd, int32_t(render.textures.count - texturesBefore));
  WriteValue(trialLogFd, LOG_END);
}

// Reads the log; false unless it is whole. A failure's message is kept.
bool ParseTrialLog(const std::string& log, TrialOutcome& outcome) {
  uint32_t header[2] = {};
  if (log.size() >= sizeof header) {
    std::memcpy(header, log.data(), sizeof header);
    if (header[0] == LOG_ERROR) {
      outcome.error = log.substr(sizeof header, header[1]);
      return false;
    }
  }
  size_t at = 0;
  auto take = [&](void* out, size_t size) {
    if (log.size() - at < size) return false;
    std::memcpy(out, log.data() + at, size);
    at += size;
    return true;
  };
  uint32_t count = 0;
  if (!take(&count, sizeof count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    ReadRecord read;
    uint32_t length = 0;
    uint8_t found = 0;
    if (!take(&length, sizeof length) || log.size() - at < length) return false;
    read.name.assign(log, at, length);
    at += length;
    if (!take(&found, 1) || !take(&read.size, sizeof read.size) || !take(&read.hash, sizeof read.hash)) {
      return false;
    }
    read.found = found != 0;
    outcome.reads.push_back(std::move(read));
  }
  int32_t textures = 0;
  uint32_t end = 0;
  if (!take(&outcome.randomAfter, sizeof outcome.randomAfter) || !take(&textures, sizeof textures) ||
      !take(&end, sizeof end)) {
    return false;
  }
  outcome.texturesMade = textures;
  return end == LOG_END && at == log.size();
}

// Reads both pipes until the child closes them (true) or the time is up (false).
bool Drain(int outputFd, int logFd, std::string& output, std::string& log, double deadline) {
  pollfd fds[2] = {{outputFd, POLLIN, 0}, {logFd, POLLIN, 0}};
  std::string* into[2] = {&output, &log};
  int open = 2;
  while (open > 0 && SteadySeconds() < deadline) {
    if (poll(fds, 2, 100) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        into[i]->append(buffer, size_t(got));
      } else if (got == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open;
      }
    }
  }
  return open == 0;
}

// Runs `load` in a child process, a copy of this one: whatever the loaders do, even end the
// program, happens only there.
template <typename Load>
TrialOutcome TrialLoad(Load load) {
  TrialOutcome outcome;
  int outputPipe[2];
  int logPipe[2];
  if (pipe(outputPipe) != 0) return outcome;
  if (pipe(logPipe) != 0) {
    close(outputPipe[0]);
    close(outputPipe[1]);
    return outcome;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(outputPipe[0]);
    close(logPipe[0]);
    dup2(outputPipe[1], STDOUT_FILENO);
    dup2(outputPipe[1], STDERR_FILENO);
    close(outputPipe[1]);
    trialLogFd = logPipe[1];
    trialMessage.clear();
    SetMessageBoxHook([](const char* text, const char*) { trialMessage = text; });
    SetExitHook(EndTrialChild);
    trialReads.clear();
    const int texturesBefore = render.textures.count;
    load();
    std::fflush(stdout);
    std::fflush(stderr);
    WriteTrialLog(texturesBefore);
    _exit(0);
  }
  close(outputPipe[1]);
  close(logPipe[1]);
  std::string log;
  if (pid > 0) {
    const bool ended = Drain(outputPipe[0], logPipe[0], outcome.output, log, SteadySeconds() + TRIAL_LOAD_SECONDS);
    if (!ended) {
      kill(pid, SIGKILL);
      outcome.output += "\nthe trial load did not end in time\n";
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const bool parsed = ParseTrialLog(log, outcome);
    outcome.loaded = WIFEXITED(status) && WEXITSTATUS(status) == 0 && parsed;
    if (ended && WIFSIGNALED(status)) outcome.output += "\nthe loader crashed\n";
  } else {
    outcome.output = "no process for a trial load could be started\n";
  }
  close(outputPipe[0]);
  close(logPipe[0]);
  return outcome;
}

// The last line a failed load printed: its error.
std::string LastLine(const std::string& text) {
  size_t end = text.find_last_not_of(" \r\n");
  if (end == std::string::npos) return "the file could not be loaded";
  size_t start = text.find_last_of('\n', end);
  start = start == std::string::npos ? 0 : start + 1;
  return text.substr(start, end - start + 1);
}

// The bytes the trial read, read once more and held for the real load; false when a file changed
// in between (then it will be taken up again).
bool PinTrialReads(const TrialOutcome& outcome, std::vector<PinnedFile>& pins) {
  pins.clear();
  for (const ReadRecord& read : outcome.reads) {
    if (std::any_of(pins.begin(), pins.end(), [&](const PinnedFile& p) { return p.name == read.name; })) continue;
    PinnedFile pin;
    pin.name = read.name;
    pin.found = read.found;
    if (read.found) {
      MemChunk chunk = dataArchive.Read(read.name.c_str());
      if (RecordOf(chunk).size != read.size || RecordOf(chunk).hash != read.hash) return false;
      pin.bytes.assign(chunk.data.get(), chunk.data.get() + chunk.size);
    }
    pins.push_back(std::move(pin));
  }
  return true;
}

// Runs `load` with the archive serving only the pinned files.
template <typename Load>
void LoadPinned(const std::vector<PinnedFile>& pins, Load load) {
  dataArchive.pinned = &pins;
  load();
  dataArchive.pinned = nullptr;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

void ReportFailure(ReloadResult& result, const std::string& what, const TrialOutcome& trial) {
  result.failed = true;
  result.message = (trial.error.empty() ? LastLine(trial.output) : trial.error) + " (" + what + " kept as it was)";
  std::fprintf(stderr, "qvdemo: reloading %s failed; it stays as it was:\n%s", what.c_str(),
               trial.output.c_str());
  if (!trial.output.empty() && trial.output.back() != '\n') std::fputc('\n', stderr);
}

bool ReloadShow(ReloadResult& result) {
  const TrialOutcome trial = TrialLoad([] {
    ShutDownShow();
    LogTrialReads();
    SetUpShow();
  });
  if (!trial.loaded) {
    ReportFailure(result, "the show", trial);
    return false;
  }
  // The trial opened the archive by its name: the bytes it read are pinned from the archive the
  // name stands for now, never through the handle of one that was replaced since it was opened.
  dataArchive.Open(ARCHIVE_NAME);
  std::vector<PinnedFile> pins;
  if (!PinTrialReads(trial, pins)) return false;
  const float clock = timeline.showClock;
  const double fps = scrub.fps;
  ShutDownShow();
  LoadPinned(pins, [] { SetUpShow(); });
  ScrubBegin(fps);
  ScrubSeek(clock);
  result.reloaded = true;
  return true;
}

bool ReloadPart(int part, ReloadResult& result) {
  const PartSetUpRecord old = partSetUps[part - 1];
  const auto setUpAgain = [part, &old] {
    partRandom.state = old.randomBefore;
    PartReset(part);
    SetUpPartRecorded(part);
  };
  const TrialOutcome trial = TrialLoad([&] {
    LogTrialReads();
    setUpAgain();
  });
  char what[32];
  std::snprintf(what, sizeof what, "part %d", part);
  if (!trial.loaded) {
    ReportFailure(result, what, trial);
    return false;
  }
  // A set-up that now draws another count of random values would change every later part's
  // start, and a full texture registry has no room: the whole show is set up instead.
  const int textureRoom = MAX_TEXTURES - render.textures.count;
  if (trial.randomAfter != old.randomAfter || trial.texturesMade > textureRoom) return ReloadShow(result);
  std::vector<PinnedFile> pins;
  if (!PinTrialReads(trial, pins)) return false;
  const float clock = timeline.showClock;
  LoadPinned(pins, setUpAgain);
  // The old set-up's textures are no longer drawn by anything.
  for (int id = old.firstTexture; id < old.textureEnd && id < MAX_TEXTURES; ++id) {
    ImageFree(render.textures.slots[id].image);
  }
  PartsPlay fresh;
  SavePartPlay(part, fresh);
  ScrubForgetFromPart(part, fresh);
  ScrubSeek(clock);
  result.reloaded = true;
  return true;
}

// Takes sync.txt up anew: a file that does not load keeps the tables in use, its message reported
// like a loader's. New tables move every cue cursor, so the seeking history starts afresh from the
// state just after set-up (the first snapshot) and the show seeks back to its clock. A removed file
// brings back the built-in sync. False: nothing was reloaded.
bool ReloadSync(ReloadResult& result, std::string& what) {
  SyncTables tables;
  std::string error;
  bool found = false;
  if (!ReadShowSync(tables, error, &found)) {
    result.failed = true;
    result.message = error + " (the sync kept as it was)";
    std::fprintf(stderr, "qvdemo: reloading %s failed; it stays as it was:\n%s\n", SYNC_FILE_NAME, error.c_str());
    return false;
  }
  if (!found) tables = BuiltInSync();
  const float clock = timeline.showClock;
  if (scrub.snapshots.empty() || !RestoreShowSnapshot(scrub.snapshots.front())) return false;
  if (!InstallSync(tables)) return false;
  ScrubBegin(scrub.fps);
  ScrubSeek(clock);
  what += what.empty() ? "the sync taken up" : ", the sync taken up";
  return true;
}

// Puts the music read anew in place of the music that plays, at the show's moment. Music that does
// not start leaves the music that plays as it is, its reason reported like a loader's. False:
// nothing was replaced.
bool ReloadMusic(ReloadResult& result) {
  MemChunk chunk = ReadMusicFile();
  const std::string name = chunk.name;
  const std::string reason = MusicReplace(std::move(chunk));
  if (!reason.empty()) {
    result.failed = true;
    result.message = name + ": " + reason + " (the music kept as it was)";
    std::fprintf(stderr, "qvdemo: reloading the music failed; it stays as it was:\n%s: %s\n", name.c_str(),
                 reason.c_str());
    return false;
  }
  MusicPlay();
  if (viewer.paused) MusicPause();
  MusicSeek(timeline.showClock);
  return true;
}

}  // namespace

void ReloadReset() {
  FileWatchClose();
  reload = ReloadState{};
  PartSetUpsReset();
}

FileKind FileKindOf(const std::string& name) {
  if (name == ARCHIVE_NAME) return FileKind::ARCHIVE;
  if (IsMusicFileName(name)) return FileKind::MUSIC;
  if (name == SYNC_NAME) return FileKind::SYNC;
  int readers = 0;
  for (const PartSetUpRecord& setUp : partSetUps) {
    readers += std::find(setUp.files.begin(), setUp.files.end(), name) != setUp.files.end();
  }
  if (readers == 0) return FileKind::OTHER;
  return readers == 1 ? FileKind::PART_FILE : FileKind::SHARED_FILE;
}

ReloadScope ReloadScopeOf(FileKind kind) {
  for (const ReloadRule& rule : RELOAD_RULES) {
    if (rule.kind == kind) return rule.scope;
  }
  return ReloadScope::NOTHING;
}

ReloadResult ReloadFiles(const std::vector<std::string>& names) {
  ReloadResult result;
  const double start = SteadySeconds();
  bool show = false;
  bool music = false;
  bool sync = false;
  bool parts[PART_COUNT] = {};
  std::vector<std::string> taken;
  for (const std::string& name : names) {
    const ReloadScope scope = ReloadScopeOf(FileKindOf(name));
    if (scope == ReloadScope::NOTHING) continue;
    taken.push_back(name);
    show |= scope == ReloadScope::SHOW;
    music |= scope == ReloadScope::MUSIC;
    sync |= scope == ReloadScope::SYNC;
    if (scope == ReloadScope::PART) {
      for (int part = 1; part <= PART_COUNT; ++part) {
        const std::vector<std::string>& files = partSetUps[part - 1].files;
        if (std::find(files.begin(), files.end(), name) != files.end()) parts[part - 1] = true;
      }
    }
  }
  if (taken.empty()) return result;
  std::string what;
  bool changedAgain = false;
  if (show) {
    changedAgain = !ReloadShow(result) && !result.failed;
    what = "the show set up again";
  } else {
    for (int part = 1; part <= PART_COUNT && !result.failed && !changedAgain; ++part) {
      if (!parts[part - 1]) continue;
      changedAgain = !ReloadPart(part, result) && !result.failed;
      what += (what.empty() ? "part " : ", ") + std::to_string(part);
    }
    if (!what.empty()) what += " set up again";
  }
  if (music && !result.failed && !changedAgain && ReloadMusic(result)) {
    what += what.empty() ? "the music loaded again" : ", the music loaded again";
    result.reloaded = true;
  }
  if (sync && !result.failed && !changedAgain && ReloadSync(result, what)) result.reloaded = true;
  if (changedAgain) {
    // The file that changed under the trial load is seen by the watch once more.
    result.message = Joined(taken) + " changed while loading: taken up again once quiet";
    std::fprintf(stderr, "qvdemo: %s\n", result.message.c_str());
  } else if (!result.failed) {
    char line[256];
    std::snprintf(line, sizeof line, "reloaded %s: %s in %.0f ms", Joined(taken).c_str(), what.c_str(),
                  (SteadySeconds() - start) * 1000.0);
    result.message = line;
    std::fprintf(stderr, "qvdemo: %s\n", line);
  }
  SetOverlayStatus(result.message, result.failed);
  return result;
}

bool WatchBegin(std::string& error) {
  reload.watching = FileWatchOpen({".", "data"}, error);
  if (reload.watching) {
    SetOverlayStatus("WATCHING THE SHOW'S FILES", false);
    std::fprintf(stderr, "qvdemo: watching the show's files in the working directory and data/\n");
  }
  return reload.watching;
}

void WatchEnd() {
  FileWatchClose();
  reload.watching = false;
  reload.pending.clear();
}

bool WatchPoll(double now) {
  if (!reload.watching) return false;
  for (const std::string& name : FileWatchPoll()) {
    if (std::find(reload.pending.begin(), reload.pending.end(), name) == reload.pending.end()) {
      reload.pending.push_back(name);
    }
    reload.lastChange = now;
  }
  if (reload.pending.empty() || now - reload.lastChange < RELOAD_QUIET_SECONDS) return false;
  std::vector<std::string> names;
  names.swap(reload.pending);
  return ReloadFiles(names).reloaded;
}
