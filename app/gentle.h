// Gentle mode for viewers who are sensitive to flashing light: the picture shown is held to a slow
// swing of brightness in every area of the screen, with no strongly saturated red, so that the
// show makes no flash, general or red, while its beats still read as a short pulse.
#pragma once

#include <cstdint>
#include <vector>

#include "app/gentle_regions.h"
#include "image/luminance.h"

// A general flash is a pair of opposite changes of at least 0.1 in the mean relative luminance of
// the frame or of any area of a quarter of the field of view (image/window_luminance.h) within one
// second. Gentle mode keeps every two frames it shows within GENTLE_SPAN_SECONDS of each other less
// than GENTLE_SWING apart in the frame's mean, and within GENTLE_REGION_SWING in every window's
// (app/gentle_regions.h), so that no change of 0.08 can happen within a second at all, whatever the
// frame rate. A brighter beat shows as a pulse of up to GENTLE_SWING; a larger move of the
// picture's own brightness takes over a second per GENTLE_SWING.
constexpr double GENTLE_SWING = 0.07;
constexpr double GENTLE_SPAN_SECONDS = 1.05;  // a second, with room for the float clock's error
// The level the show rests at is the luminance that a quarter of the frames drawn in the last
// GENTLE_REST_SECONDS lie below: the beats' flashes and inversions, which take up to about half of
// the frames of their parts, do not move it. Frames are shown within GENTLE_SWING of it, so a beat
// is a pulse above the resting picture, not a new level.
constexpr double GENTLE_REST_SECONDS = 2.0;
constexpr double GENTLE_REST_RANK = 0.25;

struct GentleLevel {
  double time = 0.0;       // the filter's clock when the frame was shown
  double luminance = 0.0;  // the shown frame's mean relative luminance
};

struct GentleState {
  bool on = false;
  // The last screen shown in gentle mode (WIDTH x SCREEN_HEIGHT) and its frame's counts.
  std::vector<uint32_t> picture;
  // The screen shown before the current one while a frame is being made (the two swap every
  // frame), and room for a mix of the two.
  std::vector<uint32_t> previous, mixed;
  ChannelCounts shownCounts;
  // The picture is the frame shown just before: a flat frame (a white flash) may be shown as that
  // picture tinted toward its colour. False after a seek, so that no picture of another moment is
  // shown.
  bool pictureCurrent = false;
  double time = 0.0;                // seconds of shown frames since the last fresh start
  std::vector<GentleLevel> levels;  // the frames shown within the span, oldest first
  std::vector<GentleLevel> drawn;   // the frames drawn within GENTLE_REST_SECONDS, oldest first
  std::vector<double> sorted;       // room to find the median of `drawn` in
  int lastAmount = 255;             // how much of the part's frame the last frame kept (255: all)
  RegionMeans regions;              // the windows' means of the screen being made
};
extern GentleState gentle;

// The module reset: off, nothing remembered.
void GentleReset();

// Switches gentle mode on or off; switched on, it starts afresh from the next frame.
void GentleSetOn(bool on);

// Forgets what was shown and drawn (a seek, a new round of the show). From black: as if a black
// frame had just been shown, so that the show's first frames rise from it; otherwise the next frame
// with a picture is shown as it is and sets the level from which the brightness may move.
void GentleStartAfresh(bool fromBlack);

// The screen to show for the WIDTH x SCREEN_HEIGHT screen the show just drew, `step` seconds after
// the frame shown before: the screen itself when gentle mode is off, otherwise gentle.picture. It
// holds the screen as it is when its brightness stays within GENTLE_SWING of every frame shown in
// the last GENTLE_SPAN_SECONDS and of the resting level, every window's within GENTLE_REGION_SWING
// of what it showed in the last second, and it has no saturated red above RED_LIMIT. Otherwise:
// the screen faded toward black or white just enough for the frame's mean; a flat frame (a white
// flash) shows as the picture shown before, tinted toward its colour as far as allowed; saturated
// red is limited (image/red_limit.h); and where a window would still move too far, the result is
// mixed in linear light with the screen shown before, as far toward the new one as every window
// allows. The bands stay as drawn.
const uint32_t* GentleFrame(const uint32_t* screen, double step);

// The screen to show again while the show holds a paused picture.
const uint32_t* GentleHeld(const uint32_t* screen);
