// The flashes of a sequence of pictures by the photosensitivity rules: general flashes (pairs of
// opposing changes of the mean relative luminance) and red flashes (of the mean saturated red), in
// the picture as a whole and in every 170 x 128 window at every position, counted per second, and
// how far each window's mean swings within a second.
#pragma once

#include <cstdint>
#include <vector>

#include "image/window_luminance.h"

// What makes a change of a series of means (the turning points of the series, with the change as
// hysteresis): at least (or, when strict, more than) `change` units, and for a general flash a
// darker side below `darkBelow` units.
struct FlashRule {
  uint32_t change = 0;
  bool strict = false;
  uint32_t darkBelow = UINT32_MAX;
};
// A general flash: changes of at least 0.1 in relative luminance whose darker side is below 0.8.
constexpr FlashRule GENERAL_FLASH_RULE{6554, false, 52429};
// A red flash: changes of more than 20 on the red scale (R - G - B) x 320 of saturated red.
constexpr FlashRule RED_FLASH_RULE{20 * RED_UNITS, true, UINT32_MAX};
// Gentle mode's promise: no window's mean luminance moves by 0.08 or more within a second.
constexpr double SWING_LIMIT = 0.08;

// The recent changes one series can hold; more in one second counts as this many.
constexpr int FLASH_CHANGES_KEPT = 48;

// One series followed frame by frame: its turning points and the changes of the last second.
struct FlashTrack {
  uint16_t extreme = 0, low = 0, high = 0, lastTurn = 0;
  uint32_t extremeFrame = 0, lowFrame = 0, highFrame = 0;
  int8_t direction = 0;  // 0 before the first change; +1 rising to a maximum; -1 falling
  bool haveTurn = false;
  bool started = false;
  uint8_t changeCount = 0, changeHead = 0;
  uint32_t changes[FLASH_CHANGES_KEPT] = {};
};

// A change that completed: at `frame` (the turning point it reached), with the number of flashes
// (changes / 2) within the second that ends there.
struct FlashChange {
  uint32_t frame = 0;
  int flashes = 0;
};

// Takes the series' value at `frame` (frames in order from 0). Returns true with `done` filled
// when a change completed (it is known once the series turned back by the rule's change).
bool FlashTrackAdd(FlashTrack& track, const FlashRule& rule, uint32_t frame, uint16_t value, uint32_t framesPerSecond,
                   FlashChange& done);
// At the end of the series: the last turning point completes a change, if any.
bool FlashTrackFinish(FlashTrack& track, const FlashRule& rule, uint32_t framesPerSecond, FlashChange& done);

// Where something happened: the top-left corner of a window in picture pixels, or the whole
// picture (x = -1).
struct FlashPlace {
  int x = -1, y = -1;
  bool operator==(const FlashPlace&) const = default;
};

// The worst of one second (frames from second x fps on).
struct FlashSecond {
  int generalFlashes = 0;  // most general flashes within a second ending in this one, any window
  FlashPlace generalAt;
  int redFlashes = 0;
  FlashPlace redAt;
  double swing = 0;  // widest move of a window's mean within a second ending in this one
  FlashPlace swingAt;
  int frameGeneralFlashes = 0;  // the same for the whole picture
  int frameRedFlashes = 0;
  double frameSwing = 0;
};

struct FlashAnalysis {
  int width = 0, height = 0;           // the screen measured, in picture pixels
  int pictureTop = 0, pictureHeight = 0;  // the rows of the picture (the whole frame) in it
  uint32_t framesPerSecond = 0;        // rounded; a second is this many frames
  uint32_t frames = 0;
  WindowMeans luminanceWindows, redWindows;
  std::vector<FlashTrack> generalTracks, redTracks;  // every window, then the whole picture
  // The moving minimum and maximum of every series over the last framesPerSecond + 1 frames, by
  // blocks of that many frames: the values of the current block, the suffix extremes of the one
  // before, the prefix extremes of the current one.
  std::vector<uint16_t> blockValues, suffixLow, suffixHigh, prefixLow, prefixHigh;
  std::vector<FlashSecond> seconds;
  std::vector<float> frameLuminance, frameRed;  // the whole picture's means, frame by frame
  std::vector<uint32_t> pixelLuminance, pixelRed;  // room
};

// Starts an analysis of width x height screens whose picture is the rows pictureTop to
// pictureTop + pictureHeight, shown fps frames a second (rounded to whole frames; at least 1).
void FlashAnalysisBegin(FlashAnalysis& analysis, int width, int height, int pictureTop, int pictureHeight, double fps);
// Adds the next screen (ARGB, width x height).
void FlashAnalysisAddScreen(FlashAnalysis& analysis, const uint32_t* argb);
// Adds the next screen as per-pixel luminance and red amount (image/window_luminance.h).
void FlashAnalysisAddMeasured(FlashAnalysis& analysis, const uint32_t* luminance, const uint32_t* red);
// Completes the changes still open at the end.
void FlashAnalysisFinish(FlashAnalysis& analysis);

// The worst over all seconds.
struct FlashTotals {
  int generalFlashes = 0, redFlashes = 0;
  double swing = 0;
  int frameGeneralFlashes = 0, frameRedFlashes = 0;
  double frameSwing = 0;
  int generalSecond = -1, redSecond = -1, swingSecond = -1;  // where the worst is (the first such)
};
FlashTotals FlashAnalysisTotals(const FlashAnalysis& analysis);
