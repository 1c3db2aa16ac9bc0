// The display presenter on SDL2: a streaming texture scaled nearest-neighbour into the window.
#include "platform/presenter.h"

#include <SDL.h>

#include <cstdio>

#include "base/fatal.h"
#include "platform/fit_picture.h"
#include "platform/sdl/sdl_presenter.h"

SdlPresenterState presenter;

namespace {

constexpr int WINDOW_WIDTH = 1024;
constexpr int WINDOW_HEIGHT = 768;

// The texture layout: the renderer's own ARGB8888 when it has it (the row copy), otherwise the
// first layout of the renderer that has a converter, otherwise ARGB8888 converted by SDL.
uint32_t ChooseTextureFormat(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return SDL_PIXELFORMAT_ARGB8888;
  for (uint32_t i = 0; i < info.num_texture_formats; ++i) {
    if (info.texture_formats[i] == SDL_PIXELFORMAT_ARGB8888) return SDL_PIXELFORMAT_ARGB8888;
  }
  for (uint32_t i = 0; i < info.num_texture_formats; ++i) {
    if (ConverterForSdlFormat(info.texture_formats[i]) != nullptr) return info.texture_formats[i];
  }
  return SDL_PIXELFORMAT_ARGB8888;
}

bool IsInvisibleDriver(const char* driver) {
  return SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0;
}

int NoDisplay(const char* why) {
  std::fprintf(stderr,
               "qvdemo: no display could be opened (%s); the show can be rendered without one with "
               "--record FILE\n",
               why);
  return 0;
}

KeyHandler keyHandler = nullptr;

// Message boxes open on top of the show's window while it is open.
void ShowSdlMessageBox(const char* text, const char* caption) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, presenter.window);
}

int OpenFailed(const char* what) {
  std::fprintf(stderr, "qvdemo: could not open the display (%s: %s)\n", what, SDL_GetError());
  return 0;
}

}  // namespace

PixelConverter ConverterForSdlFormat(uint32_t sdlFormat) {
  int bits = 0;
  uint32_t r = 0, g = 0, b = 0, a = 0;
  if (!SDL_PixelFormatEnumToMasks(sdlFormat, &bits, &r, &g, &b, &a)) return nullptr;
  // SDL counts the significant bits (15 for 5-5-5); a layout is known by its storage size.
  return SelectConverter(SDL_BYTESPERPIXEL(sdlFormat) * 8, r, g, b);
}

Key KeyFromSdl(int32_t keycode) {
  switch (keycode) {
    case SDLK_ESCAPE: return Key::ESCAPE;
    case SDLK_q: return Key::Q;
    case SDLK_SPACE: return Key::SPACE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::RETURN;
    case SDLK_F11: return Key::F11;
    case SDLK_F12: return Key::F12;
    case SDLK_1:
    case SDLK_KP_1: return Key::DIGIT_1;
    case SDLK_2:
    case SDLK_KP_2: return Key::DIGIT_2;
    case SDLK_3:
    case SDLK_KP_3: return Key::DIGIT_3;
    case SDLK_4:
    case SDLK_KP_4: return Key::DIGIT_4;
    case SDLK_LEFT: return Key::LEFT;
    case SDLK_RIGHT: return Key::RIGHT;
    case SDLK_PAGEUP: return Key::PAGE_UP;
    case SDLK_PAGEDOWN: return Key::PAGE_DOWN;
    case SDLK_HOME: return Key::HOME;
    case SDLK_TAB: return Key::TAB;
    case SDLK_g: return Key::G;
    default: return Key::OTHER;
  }
}

uint16_t ModifiersFromSdl(uint16_t sdlModifiers) {
  uint16_t modifiers = 0;
  if ((sdlModifiers & KMOD_SHIFT) != 0) modifiers |= KEY_MOD_SHIFT;
  if ((sdlModifiers & KMOD_CTRL) != 0) modifiers |= KEY_MOD_CTRL;
  if ((sdlModifiers & KMOD_ALT) != 0) modifiers |= KEY_MOD_ALT;
  return modifiers;
}

int PresenterOpen(const char* title, int width, int height, const PresenterOptions& options) {
  PresenterClose();
  presenter.width = width;
  presenter.height = height;

  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return NoDisplay(SDL_GetError());
  // Without a display SDL falls back to drivers that draw nowhere; those only count when asked
  // for by name (SDL_VIDEODRIVER), as the tests do.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && IsInvisibleDriver(driver) && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return NoDisplay("only an invisible video driver is available");
  }
  presenter.videoStarted = true;

  // The window size is also the one full screen gives back when toggled off. On a high-density
  // display the drawable has more pixels than the window has points: the picture is scaled to
  // the drawable (SDL_GetRendererOutputSize), so it stays sharp.
  uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (!options.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  presenter.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WINDOW_WIDTH,
                                      WINDOW_HEIGHT, flags);
  if (presenter.window == nullptr) return OpenFailed("window");

  uint32_t rendererFlags = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  presenter.renderer = SDL_CreateRenderer(presenter.window, -1, rendererFlags);
  if (presenter.renderer == nullptr && rendererFlags != 0) {
    presenter.renderer = SDL_CreateRenderer(presenter.window, -1, 0);
  }
  if (presenter.renderer == nullptr) return OpenFailed("renderer");

  // Nearest-neighbour scaling keeps the pixels of the picture square and sharp.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  uint32_t format = ChooseTextureFormat(presenter.renderer);
  presenter.converter = ConverterForSdlFormat(format);
  if (presenter.converter == nullptr) return OpenFailed("pixel format");
  presenter.texture =
      SDL_CreateTexture(presenter.renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (presenter.texture == nullptr) return OpenFailed("texture");
  SDL_SetTextureScaleMode(presenter.texture, options.linearFilter ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  presenter.integerScale = options.integerScale;

  SDL_ShowCursor(SDL_DISABLE);
  SDL_DisableScreenSaver();
  // Not every platform reports the first focus; a freshly opened window counts as active.
  presenter.appActive = 1;
  SetMessageBoxHook(ShowSdlMessageBox);
  return 1;
}

void PresenterPumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        presenter.closeRequested = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) presenter.closeRequested = true;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) presenter.appActive = 1;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) presenter.appActive = 0;
        break;
      case SDL_KEYDOWN:
        if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) presenter.escapePressed = true;
        // A held key acts once.
        if (event.key.repeat == 0 && keyHandler != nullptr) {
          keyHandler(KeyFromSdl(event.key.keysym.sym), ModifiersFromSdl(event.key.keysym.mod));
        }
        break;
      default:
        break;
    }
  }
}

void PresenterSetKeyHandler(KeyHandler handler) { keyHandler = handler; }

bool PresenterCloseRequested() { return presenter.closeRequested; }

void PresenterSetTitle(const char* title) {
  if (presenter.window != nullptr) SDL_SetWindowTitle(presenter.window, title);
}

void PresenterToggleFullscreen() {
  if (presenter.window == nullptr) return;
  const bool full = (SDL_GetWindowFlags(presenter.window) & SDL_WINDOW_FULLSCREEN) != 0;
  if (SDL_SetWindowFullscreen(presenter.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    std::fprintf(stderr, "qvdemo: could not switch %s full screen (%s)\n", full ? "out of" : "to",
                 SDL_GetError());
  }
}

int PresenterEscapePressed() {
  PresenterPumpEvents();
  bool down = false;
  if (presenter.videoStarted) {
    int count = 0;
    const uint8_t* keys = SDL_GetKeyboardState(&count);
    down = keys != nullptr && SDL_SCANCODE_ESCAPE < count && keys[SDL_SCANCODE_ESCAPE] != 0;
  }
  bool pressed = down || presenter.escapePressed;
  presenter.escapePressed = false;
  return pressed ? 1 : 0;
}

int PresenterPresent(const uint32_t* pixels) {
  PresenterPumpEvents();
  if (presenter.appActive == 0 || presenter.texture == nullptr) {
    // The show clock keeps running in the caller; only the drawing pauses.
    SDL_Delay(1);
    return 1;
  }
  void* dst = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(presenter.texture, nullptr, &dst, &pitch) != 0) return 0;
  ConvertRows(presenter.converter, pixels, presenter.width, presenter.height,
              static_cast<uint8_t*>(dst), pitch);
  SDL_UnlockTexture(presenter.texture);

  int outWidth = 0, outHeight = 0;
  SDL_GetRendererOutputSize(presenter.renderer, &outWidth, &outHeight);
  PresentRect fit = presenter.integerScale ? FitPictureInteger(outWidth, outHeight, presenter.width, presenter.height)
                                           : FitPicture(outWidth, outHeight, presenter.width, presenter.height);
  SDL_Rect target{fit.x, fit.y, fit.w, fit.h};
  SDL_SetRenderDrawColor(presenter.renderer, 0, 0, 0, 255);
  SDL_RenderClear(presenter.renderer);
  SDL_RenderCopy(presenter.renderer, presenter.texture, nullptr, &target);
  SDL_RenderPresent(presenter.renderer);
  return 1;
}

void PresenterClose() {
  if (presenter.texture != nullptr) SDL_DestroyTexture(presenter.texture);
  if (presenter.renderer != nullptr) SDL_DestroyRenderer(presenter.renderer);
  if (presenter.window != nullptr) {
    SetMessageBoxHook(nullptr);
    SDL_DestroyWindow(presenter.window);
  }
  if (presenter.videoStarted) {
    SDL_ShowCursor(SDL_ENABLE);
    SDL_EnableScreenSaver();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  presenter = SdlPresenterState{};
}
