// The progress bar of long headless runs, redrawn in place on a terminal and logged by tenths.
#include "capture/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "base/frame_timer.h"

std::string FormatProgress(int framesDone, int totalFrames, float showClock, double elapsedSeconds,
                           int barWidth) {
  // A total of zero or less counts as one frame, so the bar's division and the rate below never
  // divide by zero, and the done count stays within the bar.
  totalFrames = std::max(totalFrames, 1);
  framesDone = std::clamp(framesDone, 0, totalFrames);
  // 64-bit product avoids overflow; e.g. 3600 of 7201 frames at width 30 gives 108000 / 7201 = 14
  // filled cells.
  int filled = int(int64_t(framesDone) * barWidth / totalFrames);
  std::string line(1, '[');
  line.append(size_t(filled), '#').append(size_t(barWidth - filled), '-').push_back(']');

  char text[128];
  // The width of the total's digits pads the done count, so the line keeps its length as the count
  // grows.
  int digits = std::snprintf(nullptr, 0, "%d", totalFrames);
  std::snprintf(text, sizeof text, " %*d/%d frames %6.1f s of show", digits, framesDone, totalFrames,
                double(showClock));
  line += text;
  if (elapsedSeconds > 0.0 && framesDone > 0) {
    // E.g. 3600 frames in 6 s give 600 fps, and 3601 frames left take 6.002 s, shown as "0:07
    // left".
    double rate = framesDone / elapsedSeconds;
    // Whole seconds, rounded up so that "0:00 left" means done.
    int64_t left = int64_t(std::ceil((totalFrames - framesDone) / rate));
    std::snprintf(text, sizeof text, " %6.0f fps %3d:%02d left", rate, int(left / 60), int(left % 60));
    line += text;
  }
  return line;
}

void ProgressBar::Start(int frames, FILE* out) {
  stream = out;
  terminal = isatty(fileno(out)) != 0;
  totalFrames = frames;
  startSeconds = SteadySeconds();
  lastDrawSeconds = -1.0;
  lastTenth = -1;
  lastLogged = -1;
}

void ProgressBar::Update(int framesDone, float showClock) {
  double now = SteadySeconds();
  if (terminal) {
    // A terminal is redrawn at most every 0.1 s; skipped states are not drawn later, and Finish
    // draws the last one.
    if (lastDrawSeconds >= 0.0 && now - lastDrawSeconds < 0.1) return;
    lastDrawSeconds = now;
    std::fprintf(stream, "\r%s", FormatProgress(framesDone, totalFrames, showClock, now - startSeconds, 30).c_str());
    std::fflush(stream);
    return;
  }
  // E.g. 3600 of 7201 frames is tenth 4; a log line is written only when the tenth changes.
  int tenth = int(int64_t(framesDone) * 10 / std::max(totalFrames, 1));
  if (tenth == lastTenth) return;
  lastTenth = tenth;
  lastLogged = framesDone;
  std::fprintf(stream, "%s\n", FormatProgress(framesDone, totalFrames, showClock, now - startSeconds, 30).c_str());
}

void ProgressBar::Finish(int framesDone, float showClock) {
  // A log skips a final count it already has; a terminal always redraws and ends its line.
  if (!terminal && framesDone == lastLogged) return;
  std::string line = FormatProgress(framesDone, totalFrames, showClock, SteadySeconds() - startSeconds, 30);
  std::fprintf(stream, terminal ? "\r%s\n" : "%s\n", line.c_str());
  std::fflush(stream);
}
