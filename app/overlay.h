// The maker's overlay: show time, part, frame time, the state of the seeking history and of file
// watching, and the four cue tracks as ticks on a strip around the current moment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The overlay is drawn only into a copy of the screen made for the presenter, and only into the
// black bands above and below the frame: the show's screen buffer, and with it every recording,
// screenshot and digest, never holds it.
struct OverlayState {
  std::vector<uint32_t> picture;  // WIDTH x SCREEN_HEIGHT: the screen with the overlay
  double frameSeconds = 0.0;      // what the show took to run the last frame shown
  std::string status;             // a line about the files being watched; empty: none
  bool statusIsError = false;     // the status is a file that failed to load
};
extern OverlayState overlay;

void OverlayReset();

// The seconds the show took to run the frame about to be shown.
void NoteFrameTime(double seconds);

// Sets the status line; an error shows in red until the next status.
void SetOverlayStatus(const std::string& text, bool error);

// Seconds of show time the cue strip spans either side of the current moment, and its scale.
constexpr float CUE_STRIP_SECONDS = 2.0f;
constexpr int CUE_STRIP_PIXELS_PER_SECOND = 128;
// Rows of the screen buffer the overlay draws: the bands above and below the frame.
constexpr int OVERLAY_TOP_ROWS = 64;
constexpr int OVERLAY_BOTTOM_ROW = 320;

// Copies the WIDTH x SCREEN_HEIGHT screen and draws the overlay into the copy's bands from the
// timeline, the frame timer and the seeking history. Returns the copy.
const uint32_t* ComposeOverlay(const uint32_t* screen);

// The x of a cue at `cueTime` on the strip when the show is at `clock`; outside 0..WIDTH-1 when
// it is off the strip.
int CueStripX(float cueTime, float clock);
