// The display presenter: the one window, the scaled full-screen picture, keys and window events.
#pragma once

#include <cstdint>

#include "shell/pixel_converter.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

// How the picture is shown; fixed when the presenter opens.
struct PresenterOptions {
  bool windowed = false;  // a resizable 1024 x 768 window instead of the desktop's full screen
  bool vsync = true;
  bool integerScale = false;  // only whole multiples of the picture's size (when one fits)
  bool linearFilter = false;  // smooth scaling instead of square pixels
};

struct PresenterState {
  int width = 0;   // the size given to PresenterOpen: the screen buffer handed to PresenterPresent
  int height = 0;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;     // streaming, width x height, in the layout of converter
  PixelConverter converter = nullptr;
  int appActive = 0;                  // 0 while the window has lost the focus: nothing is drawn
  bool escapePressed = false;         // Escape went down since the last PresenterEscapePressed
  bool videoStarted = false;          // the video subsystem is ours to shut down
  bool integerScale = false;          // from PresenterOptions
};
extern PresenterState presenter;

// Opens the window (title "qvdemo") and a width x height streaming picture. 1 on success, 0 on
// failure, with one line on standard error saying why.
int PresenterOpen(const char* title, int width, int height, const PresenterOptions& options = {});

// Pumps the window's events, then converts the width x height ARGB buffer and shows it scaled
// into the window, 4:3 kept, black bars around. While inactive it only sleeps 1 ms. Returns 0
// when the picture could not be locked, 1 otherwise. A close request ends the process here.
int PresenterPresent(const uint32_t* pixels);

// Releases everything PresenterOpen made; also the module reset.
void PresenterClose();

// Handles every waiting event: focus, Escape, close request (which ends the process with exit 0).
void PresenterPumpEvents();

// Switches between the desktop's full screen and a 1024 x 768 window (the viewer's F11).
void PresenterToggleFullscreen();

// Nonzero when Escape is down now or was pressed since the last call.
int PresenterEscapePressed();

// The converter that writes an SDL pixel format (SDL_PIXELFORMAT_...), or null.
PixelConverter ConverterForSdlFormat(uint32_t sdlFormat);

// Where a srcWidth x srcHeight picture lands in an outWidth x outHeight output: as large as it
// fits with its aspect kept, centred.
struct PresentRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};
PresentRect FitPicture(int outWidth, int outHeight, int srcWidth, int srcHeight);
// The same at the largest whole multiple of the picture's size that fits, centred; FitPicture
// when not even the picture's own size fits.
PresentRect FitPictureInteger(int outWidth, int outHeight, int srcWidth, int srcHeight);
