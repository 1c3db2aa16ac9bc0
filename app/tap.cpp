// Tapping cue tracks to the music: the session's keys, the taps' time and their merge into the sync.
#include "app/tap.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/recorder.h"
#include "base/float_chars.h"
#include "base/replacing_file.h"
#include "app/sync_file.h"
#include "app/viewer_controls.h"
#include "platform/music.h"
#include "platform/presenter.h"

TapState tapping;

namespace {

// The window title counts the taps, so the maker sees each one land.
void ShowTapCount() {
  size_t count = 0;
  for (const std::vector<float>& taps : tapping.taps) count += taps.size();
  char title[96];
  std::snprintf(title, sizeof title, "qvdemo - tapping track %d: %zu tap(s)", tapping.track, count);
  PresenterSetTitle(title);
}

std::string Seconds(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", double(value));
  return text;
}

// The taps as sync-file text (a "track N" line and its times for each tapped track), with a header
// that says where they come from and why they are not in the sync file.
std::string TapsText(const std::vector<float> (&taps)[CUE_TRACK_COUNT], float from, float to,
                     const std::string& syncPath, const std::string& reason) {
  std::string text = "# qvdemo taps of a session that listened from " + Seconds(from) + " to " +
                     (to > SHOW_LENGTH ? std::string("the end") : Seconds(to)) + ", not saved in " + syncPath +
                     ":\n# " + reason + ".\n# Each track's taps, in the order tapped, to take into the sync file by hand.\n";
  for (int t = 0; t < CUE_TRACK_COUNT; ++t) {
    if (taps[t].empty()) continue;
    text += "track " + std::to_string(t + 1) + "\n";
    for (size_t i = 0; i < taps[t].size(); ++i) {
      char time[32];
      std::snprintf(time, sizeof time, "%.3f", double(taps[t][i]));
      text += time;
      text += (i % 10 == 9 || i + 1 == taps[t].size()) ? "\n" : " ";
    }
  }
  return text;
}

// Keeps the taps the sync file could not take: a new file beside it ("sync.taps-1.txt" and on,
// never one that exists), or when none can be made, standard output. Says where they went.
void SaveTapsBeside(const std::string& syncPath, const std::string& text) {
  const size_t slash = syncPath.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : syncPath.substr(0, slash + 1);
  std::string stem = slash == std::string::npos ? syncPath : syncPath.substr(slash + 1);
  if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".txt") == 0) stem.resize(stem.size() - 4);
  // A name at the file system's limit leaves no room for more: the taps then take a short one.
  if (stem.size() > 200) stem = "sync";
  std::string error;
  ReplacingFile file;
  if (file.Open(syncPath, error) && std::fwrite(text.data(), 1, text.size(), file.stream()) == text.size()) {
    for (int number = 1; number <= 999; ++number) {
      const std::string name = folder + stem + ".taps-" + std::to_string(number) + ".txt";
      bool exists = false;
      if (file.CommitNew(name, error, exists)) {
        std::fprintf(stderr, "qvdemo: the taps are saved in %s\n", name.c_str());
        return;
      }
      if (!exists) break;
    }
  }
  std::fprintf(stderr, "qvdemo: no file for the taps (%s); here they are:\n", error.c_str());
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

void TapReset() { tapping = TapState{}; }

double TapClock() {
  const double music = MusicPosition();
  return music >= 0.0 ? music : double(timeline.showClock);
}

float QuantiseTapTime(double seconds) {
  if (!(seconds > 0.0)) return 0.0f;
  // Far beyond any show; keeps the thousandths within a long long.
  seconds = std::min(seconds, 1.0e9);
  const long long thousandths = std::llround(seconds * 1000.0);
  char text[48];
  const int length = std::snprintf(text, sizeof text, "%lld.%03lld", thousandths / 1000, thousandths % 1000);
  float value = 0.0f;
  FloatFromChars(text, text + length, value);
  return value;
}

void TapBegin(int track, float fromSeconds) {
  TapReset();
  tapping.track = track;
  tapping.fromSeconds = fromSeconds;
}

void TapHandleKey(Key key, uint16_t modifiers) {
  int track = 0;
  switch (key) {
    case Key::SPACE: track = tapping.track; break;
    case Key::DIGIT_1: track = 1; break;
    case Key::DIGIT_2: track = 2; break;
    case Key::DIGIT_3: track = 3; break;
    case Key::DIGIT_4: track = 4; break;
    // Seeking would play stretches twice or not at all: the taps replace the cues of exactly the
    // stretch from the start moment to the end, heard once.
    case Key::LEFT:
    case Key::RIGHT:
    case Key::PAGE_UP:
    case Key::PAGE_DOWN:
    case Key::HOME: return;
    default: ViewerHandleKey(key, modifiers); return;
  }
  if (track < 1 || track > CUE_TRACK_COUNT) return;
  const float time = QuantiseTapTime(tapping.clock != nullptr ? tapping.clock() : TapClock());
  // A key pressed during a late start's catch-up, before the music plays from its start moment.
  if (time < tapping.fromSeconds) return;
  std::vector<float>& taps = tapping.taps[track - 1];
  if (taps.size() >= size_t(MAX_TRACK_CUES)) return;
  taps.push_back(time);
  ShowTapCount();
}

SyncTables MergeTaps(const SyncTables& before, const std::vector<float> (&taps)[CUE_TRACK_COUNT], float from,
                     float to) {
  SyncTables after = before;
  for (int t = 0; t < CUE_TRACK_COUNT; ++t) {
    if (taps[t].empty()) continue;
    std::vector<float> merged;
    for (float cue : before.cueTimes[t]) {
      if (cue < from) merged.push_back(cue);
    }
    merged.insert(merged.end(), taps[t].begin(), taps[t].end());
    for (float cue : before.cueTimes[t]) {
      if (cue > to) merged.push_back(cue);
    }
    after.cueTimes[t] = std::move(merged);
  }
  return after;
}

int RunTapSession(ShowConfig config, int track, const SyncTables& before, const std::string& path) {
  TapBegin(track, config.startSeconds);
  config.keyHandler = TapHandleKey;
  const int code = RunShow(config);

  // The span listened to ends where the show stopped; a show played to its end covers everything
  // after the start, cues past the end included.
  float to = timeline.showClock > SHOW_LENGTH ? std::numeric_limits<float>::max() : timeline.showClock;
  bool tapped = false;
  for (const std::vector<float>& taps : tapping.taps) {
    if (taps.empty()) continue;
    tapped = true;
    to = std::max(to, *std::max_element(taps.begin(), taps.end()));
  }
  if (!tapped) {
    std::fprintf(stderr, "qvdemo: no taps; %s is left as it was\n", path.c_str());
    TapReset();
    return code;
  }
  const SyncTables after = MergeTaps(before, tapping.taps, tapping.fromSeconds, to);
  const float from = tapping.fromSeconds;
  std::vector<float> taps[CUE_TRACK_COUNT];
  for (int t = 0; t < CUE_TRACK_COUNT; ++t) taps[t] = tapping.taps[t];
  for (int t = 0; t < CUE_TRACK_COUNT; ++t) {
    const std::vector<float>& taps = tapping.taps[t];
    if (taps.empty()) continue;
    const size_t replaced = before.cueTimes[t].size() + taps.size() - after.cueTimes[t].size();
    std::fprintf(stderr, "qvdemo: track %d: %zu tap(s) from %s to %s in place of %zu cue(s)\n", t + 1, taps.size(),
                 Seconds(taps.front()).c_str(), Seconds(taps.back()).c_str(), replaced);
  }
  TapReset();

  // The file is written only if it loads back as exactly what was tapped.
  const std::string text = WriteSyncText(after);
  SyncTables check;
  std::string error;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  bool ok = LoadSyncFile(bytes, path, check, error);
  if (ok && !(check == after)) {
    error = "the text written for " + path + " does not read back as the taps";
    ok = false;
  }
  if (!ok || !WriteTextFile(path, text, true, error)) {
    std::fprintf(stderr, "qvdemo: %s; the taps are not saved in it\n", error.c_str());
    // What was tapped while listening cannot be tapped again without listening again.
    SaveTapsBeside(path, TapsText(taps, from, to, path, error));
    return EXIT_RECORD_FAILED;
  }
  std::fprintf(stderr, "qvdemo: wrote %s\n", path.c_str());
  return code;
}
