// The maker's overlay, drawn into a copy of the screen's bands with the show's pixel font.
#include "app/overlay.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/gentle.h"
#include "app/scrub.h"
#include "app/timeline.h"
#include "app/viewer_controls.h"
#include "base/data_archive.h"
#include "base/frame_timer.h"
#include "image/image.h"
#include "image/pixel_font.h"

OverlayState overlay;

namespace {

constexpr uint32_t TEXT = PackColour(230, 230, 230, 255);
constexpr uint32_t DIM = PackColour(120, 120, 120, 255);
constexpr uint32_t ERROR_TEXT = PackColour(255, 90, 70, 255);
constexpr uint32_t NOW_LINE = PackColour(255, 255, 255, 255);
constexpr uint32_t PART_LINE = PackColour(255, 200, 40, 255);
constexpr uint32_t TRACK_COLOURS[CUE_TRACK_COUNT] = {
    PackColour(255, 96, 96, 255), PackColour(96, 230, 96, 255), PackColour(110, 150, 255, 255),
    PackColour(240, 220, 80, 255)};
// A cue the track has already fired is drawn at about half its brightness.
constexpr uint32_t HALF_BRIGHT = 0x007F7F7Fu;

constexpr int LINE_HEIGHT = 10;
constexpr int LINE_LENGTH = WIDTH / GLYPH_ADVANCE - 1;  // characters on one line of the bands
constexpr int STRIP_TOP = OVERLAY_BOTTOM_ROW + 4;
constexpr int TRACK_ROW_HEIGHT = 11;
constexpr int TICK_HEIGHT = 8;

void FillRect(Image image, int x, int y, int w, int h, uint32_t colour) {
  for (int row = y; row < y + h; ++row) {
    for (int column = x; column < x + w; ++column) PutPixel(image, column, row, colour);
  }
}

// A text cut into lines of the bands' width, at most `lines` of them.
int DrawWrapped(Image image, int y, const std::string& text, uint32_t colour, int lines) {
  for (size_t at = 0; at < text.size() && lines > 0; at += LINE_LENGTH, --lines) {
    DrawPixelText(image, 4, y, std::string_view(text).substr(at, LINE_LENGTH), colour);
    y += LINE_HEIGHT;
  }
  return y;
}

// The archive in use, at the right end of the first line, cut from the left to the room the line
// leaves (the end of a path says the most).
void DrawPackName(Image screen, int y, int usedCharacters) {
  std::string text = "PACK " + (dataArchive.name.empty() ? std::string("NONE") : dataArchive.name);
  const int room = LINE_LENGTH - usedCharacters - 3;
  if (room < 8) return;
  if (int(text.size()) > room) text = "PACK ..." + text.substr(text.size() - size_t(room - 8));
  DrawPixelText(screen, WIDTH - 4 - int(text.size()) * GLYPH_ADVANCE, y, text, DIM);
}

void DrawStatusLines(Image screen) {
  const float clock = timeline.showClock;
  const int part = timeline.currentPart;
  char line[128];
  const float partStart = part >= 1 && part <= PART_COUNT ? showSync.partStartTimes[part - 1] : 0.0f;
  std::snprintf(line, sizeof line, "%7.3f S   PART %d   %.3f S INTO IT", double(clock), part,
                double(clock - partStart));
  int y = 3;
  DrawPixelText(screen, 4, y, line, TEXT);
  DrawPackName(screen, y, int(std::strlen(line)));
  y += LINE_HEIGHT;
  std::snprintf(line, sizeof line, "FRAME %.2f MS, RUN IN %.2f MS%s%s", double(frameTimer.timeStep) * 1000.0,
                overlay.frameSeconds * 1000.0, viewer.paused ? "   PAUSED" : "", gentle.on ? "   GENTLE" : "");
  DrawPixelText(screen, 4, y, line, TEXT);
  y += LINE_HEIGHT;
  if (scrub.active) {
    // How far the seeking history has run: seeks up to there take the snapshots' time only.
    std::snprintf(line, sizeof line, "HISTORY TO %.1f S, %d SNAPSHOTS, %.1f MB",
                  double(scrub.frontier.timeline.showClock), int(scrub.snapshots.size()),
                  double(ScrubBytes()) / (1024.0 * 1024.0));
    DrawPixelText(screen, 4, y, line, DIM);
    y += LINE_HEIGHT;
  }
  if (!overlay.status.empty()) {
    DrawWrapped(screen, y, overlay.status, overlay.statusIsError ? ERROR_TEXT : DIM,
                (OVERLAY_TOP_ROWS - y) / LINE_HEIGHT);
  }
}

void DrawCueStrip(Image screen) {
  const float clock = timeline.showClock;
  // Whole and half seconds along the bottom, labelled with the second.
  const int rulerY = STRIP_TOP + CUE_TRACK_COUNT * TRACK_ROW_HEIGHT;
  for (int half = int(std::floor((clock - CUE_STRIP_SECONDS) * 2.0f));
       half <= int(std::ceil((clock + CUE_STRIP_SECONDS) * 2.0f)); ++half) {
    const int x = CueStripX(float(half) * 0.5f, clock);
    if (x < 0 || x >= WIDTH) continue;
    FillRect(screen, x, rulerY, 1, half % 2 == 0 ? 4 : 2, DIM);
    if (half % 2 == 0 && half >= 0) {
      char label[16];
      std::snprintf(label, sizeof label, "%d", half / 2);
      DrawPixelText(screen, x + 2, rulerY + 3, label, DIM);
    }
  }
  for (float start : showSync.partStartTimes) {
    const int x = CueStripX(start, clock);
    if (x >= 0 && x < WIDTH) FillRect(screen, x, STRIP_TOP - 2, 1, rulerY - STRIP_TOP + 2, PART_LINE);
  }
  for (int t = 0; t < CUE_TRACK_COUNT; ++t) {
    const CueTrack& track = timeline.tracks[t];
    const int rowY = STRIP_TOP + t * TRACK_ROW_HEIGHT;
    for (int i = 0; i < track.count; ++i) {
      const int x = CueStripX(track.times[i], clock);
      if (x < 0 || x >= WIDTH) continue;
      const uint32_t colour = i < track.next ? (TRACK_COLOURS[t] >> 1) & HALF_BRIGHT : TRACK_COLOURS[t];
      FillRect(screen, x - 1, rowY, 2, TICK_HEIGHT, colour | 0xFF000000u);
    }
    char label[4] = {char('1' + t), '\0'};
    DrawPixelText(screen, 1, rowY, label, TRACK_COLOURS[t]);
  }
  FillRect(screen, WIDTH / 2, STRIP_TOP - 3, 1, rulerY - STRIP_TOP + 4, NOW_LINE);
}

}  // namespace

void OverlayReset() { overlay = OverlayState{}; }

void NoteFrameTime(double seconds) { overlay.frameSeconds = seconds; }

void SetOverlayStatus(const std::string& text, bool error) {
  overlay.status = text;
  overlay.statusIsError = error;
}

int CueStripX(float cueTime, float clock) {
  const float offset = (cueTime - clock) * float(CUE_STRIP_PIXELS_PER_SECOND);
  if (!(std::fabs(offset) <= CUE_STRIP_SECONDS * float(CUE_STRIP_PIXELS_PER_SECOND))) return -1;
  return WIDTH / 2 + int(std::lround(offset));
}

const uint32_t* ComposeOverlay(const uint32_t* screen) {
  const size_t count = size_t(WIDTH) * SCREEN_HEIGHT;
  overlay.picture.resize(count);
  std::memcpy(overlay.picture.data(), screen, count * sizeof(uint32_t));
  const Image top{WIDTH, OVERLAY_TOP_ROWS, overlay.picture.data(), 0};
  const Image whole{WIDTH, SCREEN_HEIGHT, overlay.picture.data(), 0};
  // The bands are black in the show; they are cleared here as well, so the overlay reads the same
  // over whatever they hold.
  std::memset(overlay.picture.data(), 0, size_t(WIDTH) * OVERLAY_TOP_ROWS * sizeof(uint32_t));
  std::memset(overlay.picture.data() + size_t(WIDTH) * OVERLAY_BOTTOM_ROW, 0,
              size_t(WIDTH) * (SCREEN_HEIGHT - OVERLAY_BOTTOM_ROW) * sizeof(uint32_t));
  DrawStatusLines(top);
  DrawCueStrip(whole);
  return overlay.picture.data();
}
