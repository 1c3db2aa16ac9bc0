// The viewer's keys and their effects: full screen, screenshot, pause, quit, seeking, the overlay,
// gentle mode, and the frame rate in the window title.
#pragma once

#include <cstdint>

#include "platform/keys.h"

// What a key asks for.
enum ViewerAction {
  VIEWER_NONE,
  VIEWER_QUIT,               // Q (Escape is the presenter's own)
  VIEWER_TOGGLE_FULLSCREEN,  // F11, Alt+Enter
  VIEWER_SCREENSHOT,         // F12
  VIEWER_TOGGLE_PAUSE,       // Space
  VIEWER_SEEK_BACK,          // Left: 1 s back
  VIEWER_SEEK_BACK_FAR,      // Shift+Left: 5 s back
  VIEWER_SEEK_FORWARD,       // Right: 1 s on
  VIEWER_SEEK_FORWARD_FAR,   // Shift+Right: 5 s on
  VIEWER_PREVIOUS_PART,      // Page Up
  VIEWER_NEXT_PART,          // Page Down
  VIEWER_RESTART,            // Home
  VIEWER_TOGGLE_OVERLAY,     // Tab
  VIEWER_TOGGLE_GENTLE,      // G: gentle mode on or off
};

// Where a seek asked for by a key goes, relative to the show clock or to the part schedule.
enum SeekKind { SEEK_NONE, SEEK_BY, SEEK_PREVIOUS_PART, SEEK_NEXT_PART, SEEK_RESTART };
struct SeekRequest {
  SeekKind kind = SEEK_NONE;
  float seconds = 0.0f;  // SEEK_BY: how far, negative backward
};

constexpr float SEEK_STEP = 1.0f;      // Left, Right
constexpr float SEEK_FAR_STEP = 5.0f;  // with Shift

struct ViewerState {
  bool paused = false;               // Space: the show loop holds the picture until resumed
  bool quitRequested = false;        // Q: the show loop ends before its next frame
  bool screenshotRequested = false;  // F12: written from the next frame that is shown or held
  bool holding = false;              // the show clock stands for a pause, from its request to the resume
  int64_t holdStartCount = 0;        // counter value when the clock began to stand
  bool showFps = false;              // frames per second in the window title
  int64_t fpsStartCount = 0;         // counter value at the start of the current measurement
  int fpsFrames = 0;                 // frames shown since then
  // A seek the show loop carries out before its next frame. Steps given before it does add up;
  // a jump to a part or to the beginning replaces what was asked before it.
  SeekRequest seek;
  bool overlay = false;  // Tab: the maker's overlay over the presented picture
};
extern ViewerState viewer;

void ViewerReset();

// The action of a key with the modifier keys held (KEY_MOD_ bits).
ViewerAction ViewerKeyAction(Key key, uint16_t modifiers);

// Carries out a key's action: the presenter's key handler while the show plays.
void ViewerHandleKey(Key key, uint16_t modifiers);

// Pauses or resumes the show: the flag the show loop reads, and the music with it. The show clock
// stands from the pause's request to the resume's: the frame timer's origin moves on by that time,
// so the clock goes on without a jump.
void ViewerSetPaused(bool paused);

// The window title: "qvdemo", with " - gentle" while gentle mode is on and the frames per second
// when they are counted (fps below 0: not counted).
void ViewerSetTitle(double fps);

// Called by the show loop for each frame it shows: writes a requested screenshot of the
// WIDTH x SCREEN_HEIGHT screen buffer and counts the frame for the title.
void ViewerFrameShown(const uint32_t* screen);

// Called by the show loop once per turn while paused: the picture stays, a requested screenshot
// is written, and `presented` (the screen, or the screen with the overlay; null: none) is shown
// again so that the presenter keeps answering its window.
void ViewerHold(const uint32_t* screen, const uint32_t* presented);

// Called by the show loop after it started the frame timer anew (the show went live, or was moved
// to another moment): a pause in progress counts from now, so that the clock goes on from there
// when the show resumes.
void ViewerSeekDone();

