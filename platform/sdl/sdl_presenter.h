// The SDL2 presenter's own state and helpers, for the desktop platform and its tests.
#pragma once

#include <cstdint>

#include "image/pixel_converter.h"
#include "platform/keys.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

struct SdlPresenterState {
  int width = 0;   // the size given to PresenterOpen: the screen buffer handed to PresenterPresent
  int height = 0;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;     // streaming, width x height, in the layout of converter
  PixelConverter converter = nullptr;
  int appActive = 0;                  // 0 while the window has lost the focus: nothing is drawn
  bool escapePressed = false;         // Escape went down since the last PresenterEscapePressed
  bool closeRequested = false;        // the window system asked the window to close
  bool videoStarted = false;          // the video subsystem is ours to shut down
  bool integerScale = false;          // from PresenterOptions
};
extern SdlPresenterState presenter;

// The converter that writes an SDL pixel format (SDL_PIXELFORMAT_...), or null.
PixelConverter ConverterForSdlFormat(uint32_t sdlFormat);

// Our key for an SDL key code, and our modifier bits for SDL's KMOD_ bits.
Key KeyFromSdl(int32_t keycode);
uint16_t ModifiersFromSdl(uint16_t sdlModifiers);
