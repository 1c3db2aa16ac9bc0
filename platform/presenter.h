// The display presenter: the one window, the scaled picture, keys and window events. Every platform
// (the desktop's SDL, the browser) implements these calls.
#pragma once

#include <cstdint>

#include "platform/keys.h"

// How the picture is shown; fixed when the presenter opens.
struct PresenterOptions {
  bool windowed = false;  // a resizable 1024 x 768 window instead of the desktop's full screen
  bool vsync = true;
  bool integerScale = false;  // only whole multiples of the picture's size (when one fits)
  bool linearFilter = false;  // smooth scaling instead of square pixels
};

// Opens the window (title "qvdemo") and a width x height picture. 1 on success, 0 on failure,
// with one line on standard error saying why.
int PresenterOpen(const char* title, int width, int height, const PresenterOptions& options = {});

// Pumps the window's events, then converts the width x height ARGB buffer and shows it scaled into
// the window, 4:3 kept, black bars around. While the window has lost the focus it only sleeps
// 1 ms. Returns 0 when the picture could not be shown, 1 otherwise.
int PresenterPresent(const uint32_t* pixels);

// Releases everything PresenterOpen made; also the module reset.
void PresenterClose();

// Handles every waiting event: focus, keys (through the key handler), close requests.
void PresenterPumpEvents();

// Receives every key press that is not a repeat (null: none); kept across PresenterClose.
void PresenterSetKeyHandler(KeyHandler handler);

// Nonzero when Escape is down now or was pressed since the last call; pumps the events first.
int PresenterEscapePressed();

// True once the window system asked the window to close (its close button, the session ending).
// The show ends through its normal shutdown; the flag is cleared by PresenterOpen and PresenterClose.
bool PresenterCloseRequested();

// Switches between the desktop's full screen and a 1024 x 768 window (the viewer's F11).
void PresenterToggleFullscreen();

// Replaces the window title (the viewer's frames-per-second display).
void PresenterSetTitle(const char* title);
