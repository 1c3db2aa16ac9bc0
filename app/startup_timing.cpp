// The stages of the program's start-up, from entering main to the first frame drawn, timed.
#include "app/startup_timing.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/frame_timer.h"
#include "image/image.h"

StartupTiming startupTiming;

namespace {

// User plus system CPU time of the whole process so far, or 0 when getrusage fails.
double ProcessCpuSeconds() {
  rusage usage {};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0.0;
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The median time of copying one WIDTH x SCREEN_HEIGHT screen buffer, in seconds.
double ScreenCopySeconds() {
  // An odd count gives a single middle element: index COPIES / 2 = 15 is the median of 31.
  constexpr int COPIES = 31;
  std::vector<uint32_t> from(size_t(WIDTH) * SCREEN_HEIGHT, 1u), to(from.size());
  std::vector<double> times;
  for (int i = 0; i < COPIES; ++i) {
    // Each pass changes one source word before copying it.
    from[size_t(i)] = uint32_t(i);
    const double began = SteadySeconds();
    std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
    times.push_back(SteadySeconds() - began);
  }
  // The copy's bytes are read so that it cannot be left out.
  if (to[1] == 0xDEADBEEFu) std::fputs("", stdout);
  // nth_element puts the value that a full sort would place at index 15 there, without sorting the
  // rest.
  std::nth_element(times.begin(), times.begin() + COPIES / 2, times.end());
  return times[COPIES / 2];
}

}  // namespace

void StartupTimingReset() { startupTiming = StartupTiming{}; }

void StartupTimingBegin() {
  StartupTimingReset();
  startupTiming.active = true;
  startupTiming.cpuBeforeMain = ProcessCpuSeconds();
  startupTiming.beganAt = SteadySeconds();
  startupTiming.lastAt = startupTiming.beganAt;
}

void NoteStartupStage(const char* name) {
  StartupTiming& t = startupTiming;
  if (!t.active) return;
  const double now = SteadySeconds();
  // Only a repeat of the stage just noted is merged, with names compared by their text. Noting
  // "catch-up" three times in a row gives one stage with steps 3 and the summed time, but a name
  // noted again after another stage gets a new entry.
  if (t.count > 0 && std::strcmp(t.stages[t.count - 1].name, name) == 0) {
    t.stages[t.count - 1].seconds += now - t.lastAt;
    ++t.stages[t.count - 1].steps;
  } else if (t.count < STARTUP_STAGE_LIMIT) {
    t.stages[t.count++] = {name, now - t.lastAt, 1};
  }
  t.lastAt = now;
}

const char* PartSetUpStage(int part) {
  static constexpr const char* NAMES[] = {"part 1 set up", "part 2 set up", "part 3 set up", "part 4 set up",
                                          "part 5 set up", "part 6 set up", "part 7 set up"};
  // The names are literals, as StartupStage requires; a part outside 1 to 7 gets one shared name,
  // so two such parts noted in a row merge into one stage.
  return part >= 1 && part <= 7 ? NAMES[part - 1] : "part set up";
}

void NoteFirstFrameDrawn() {
  if (!startupTiming.active) return;
  NoteStartupStage("first frame drawn");
  // Clearing active makes every later NoteStartupStage return at once; done lets StartupReport
  // produce its text.
  startupTiming.active = false;
  startupTiming.done = true;
}

std::string StartupReport() {
  const StartupTiming& t = startupTiming;
  if (!t.done) return "";
  std::string out;
  char line[160];
  std::snprintf(line, sizeof line, "start-up: %.1f ms of CPU before main (the program and its libraries loaded), then\n",
                t.cpuBeforeMain * 1000.0);
  out += line;
  for (int i = 0; i < t.count; ++i) {
    const StartupStage& stage = t.stages[i];
    if (stage.steps > 1) {
      std::snprintf(line, sizeof line, "  %-28s %8.2f ms (%d steps)\n", stage.name, stage.seconds * 1000.0, stage.steps);
    } else {
      std::snprintf(line, sizeof line, "  %-28s %8.2f ms\n", stage.name, stage.seconds * 1000.0);
    }
    out += line;
  }
  // The total runs from beganAt to the end of the last noted stage, so time spent in stages
  // dropped at the limit still counts here.
  std::snprintf(line, sizeof line, "  %-28s %8.2f ms from main to the first frame\n", "in all",
                (t.lastAt - t.beganAt) * 1000.0);
  out += line;
  // The yardstick copy is timed when the report is built, not during start-up.
  std::snprintf(line, sizeof line, "  %-28s %8.3f ms (yardstick)\n", "one screen buffer copied", ScreenCopySeconds() * 1000.0);
  out += line;
  return out;
}
