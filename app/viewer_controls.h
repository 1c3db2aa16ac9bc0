// The viewer's keys and their effects: full screen, screenshot, pause, quit, and the frame rate in
// the window title.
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
};

struct ViewerState {
  bool paused = false;               // Space: the show loop holds the picture until resumed
  bool quitRequested = false;        // Q: the show loop ends before its next frame
  bool screenshotRequested = false;  // F12: written from the next frame that is shown or held
  bool holding = false;              // the show loop is holding a paused picture
  int64_t holdStartCount = 0;        // counter value when the hold began
  bool showFps = false;              // frames per second in the window title
  int64_t fpsStartCount = 0;         // counter value at the start of the current measurement
  int fpsFrames = 0;                 // frames shown since then
};
extern ViewerState viewer;

void ViewerReset();

// The action of a key with the modifier keys held (KEY_MOD_ bits).
ViewerAction ViewerKeyAction(Key key, uint16_t modifiers);

// Carries out a key's action: the presenter's key handler while the show plays.
void ViewerHandleKey(Key key, uint16_t modifiers);

// Pauses or resumes the show: the flag the show loop reads, and the music with it.
void ViewerSetPaused(bool paused);

// Called by the show loop for each frame it shows: writes a requested screenshot of the
// WIDTH x SCREEN_HEIGHT screen buffer and counts the frame for the title.
void ViewerFrameShown(const uint32_t* screen);

// Called by the show loop once per turn while paused: the picture stays, a requested screenshot
// is written, and a paused presenter is shown again so that it keeps answering its window.
void ViewerHold(const uint32_t* screen, bool present);

// Called by the show loop before every frame it runs: after a hold, the frame timer's origin moves
// on by the time spent holding, so the show clock goes on without a jump.
void ViewerEndHold();
