// The display presenter in a browser: the screen buffer drawn into a <canvas> with putImageData,
// scaled by the page's style (aspect kept, square pixels), keys from the document.
#include "platform/presenter.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>
#include <vector>

#include "platform/web/web_platform.h"

namespace {

struct WebPresenterState {
  int width = 0;  // the size given to PresenterOpen: the screen buffer handed to PresenterPresent
  int height = 0;
  bool open = false;
  std::vector<uint32_t> rgba;  // the canvas's byte order: R, G, B, A in memory
  bool escapePressed = false;  // Escape went down since the last PresenterEscapePressed
};
WebPresenterState presenter;
KeyHandler keyHandler = nullptr;

// The page's canvas (id "screen", made when missing) at width x height, its 2D context kept.
EM_JS(int, WebCanvasOpen, (const char* title, int width, int height), {
  if (typeof document === "undefined") return 0;
  let canvas = document.getElementById("screen");
  if (!canvas) {
    canvas = document.createElement("canvas");
    canvas.id = "screen";
    document.body.appendChild(canvas);
  }
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d", {alpha: false});
  if (!context) return 0;
  document.title = UTF8ToString(title);
  Module.qvCanvas = canvas;
  Module.qvContext = context;
  if (!Module.qvFullscreenWired) {
    Module.qvFullscreenWired = true;
    canvas.addEventListener("dblclick", () => Module.qvToggleFullscreen());
  }
  Module.qvToggleFullscreen = () => {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (Module.qvCanvas.requestFullscreen) {
      Module.qvCanvas.requestFullscreen().catch(() => {});
    }
  };
  return 1;
});

EM_JS(void, WebCanvasPut, (const void* rgba, int width, int height), {
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  Module.qvContext.putImageData(new ImageData(bytes, width, height), 0, 0);
});

EM_JS(void, WebToggleFullscreen, (), {
  if (Module.qvToggleFullscreen) Module.qvToggleFullscreen();
});

EM_JS(void, WebSetTitle, (const char* title), {
  if (typeof document !== "undefined") document.title = UTF8ToString(title);
});

// Keys the page keeps from the browser once the show has them; F11, F12 and everything else with
// Ctrl stay the browser's.
EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  if (event->ctrlKey || event->metaKey) return EM_FALSE;
  if (std::strcmp(event->code, "KeyF") == 0) {
    if (!event->repeat) WebToggleFullscreen();
    return EM_TRUE;
  }
  const Key key = KeyFromDomCode(event->code);
  if (key == Key::OTHER || key == Key::F11 || key == Key::F12) return EM_FALSE;
  if (key == Key::ESCAPE) presenter.escapePressed = true;
  if (!event->repeat && keyHandler != nullptr) {
    keyHandler(key, ModifiersFromDom(event->shiftKey, event->ctrlKey, event->altKey));
  }
  return EM_TRUE;
}

}  // namespace

Key KeyFromDomCode(const char* code) {
  struct Entry {
    const char* code;
    Key key;
  };
  static const Entry TABLE[] = {
      {"Escape", Key::ESCAPE},     {"KeyQ", Key::Q},          {"Space", Key::SPACE},
      {"Enter", Key::RETURN},      {"NumpadEnter", Key::RETURN}, {"F11", Key::F11},
      {"F12", Key::F12},           {"Digit1", Key::DIGIT_1},  {"Numpad1", Key::DIGIT_1},
      {"Digit2", Key::DIGIT_2},    {"Numpad2", Key::DIGIT_2}, {"Digit3", Key::DIGIT_3},
      {"Numpad3", Key::DIGIT_3},   {"Digit4", Key::DIGIT_4},  {"Numpad4", Key::DIGIT_4},
      {"ArrowLeft", Key::LEFT},    {"ArrowRight", Key::RIGHT}, {"PageUp", Key::PAGE_UP},
      {"PageDown", Key::PAGE_DOWN}, {"Home", Key::HOME},      {"Tab", Key::TAB},
      {"KeyG", Key::G},
  };
  if (code == nullptr) return Key::OTHER;
  for (const Entry& entry : TABLE) {
    if (std::strcmp(entry.code, code) == 0) return entry.key;
  }
  return Key::OTHER;
}

uint16_t ModifiersFromDom(bool shift, bool ctrl, bool alt) {
  return uint16_t((shift ? KEY_MOD_SHIFT : 0) | (ctrl ? KEY_MOD_CTRL : 0) | (alt ? KEY_MOD_ALT : 0));
}

int PresenterOpen(const char* title, int width, int height, const PresenterOptions&) {
  PresenterClose();
  if (WebCanvasOpen(title, width, height) == 0) return 0;
  presenter.width = width;
  presenter.height = height;
  presenter.rgba.assign(size_t(width) * size_t(height), 0xFF000000u);
  presenter.open = true;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, OnKeyDown);
  return 1;
}

int PresenterPresent(const uint32_t* pixels) {
  if (!presenter.open) return 0;
  // ARGB words to the bytes R, G, B and an opaque A.
  uint32_t* out = presenter.rgba.data();
  const size_t n = presenter.rgba.size();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = pixels[i];
    out[i] = 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
  }
  WebCanvasPut(out, presenter.width, presenter.height);
  return 1;
}

void PresenterClose() {
  if (presenter.open) emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, nullptr);
  presenter = WebPresenterState{};
}

// The browser hands events over between frames, through the callbacks.
void PresenterPumpEvents() {}

void PresenterSetKeyHandler(KeyHandler handler) { keyHandler = handler; }

int PresenterEscapePressed() {
  const bool pressed = presenter.escapePressed;
  presenter.escapePressed = false;
  return pressed ? 1 : 0;
}

// A page is closed by the browser without asking the show.
bool PresenterCloseRequested() { return false; }

void PresenterToggleFullscreen() { WebToggleFullscreen(); }

void PresenterSetTitle(const char* title) { WebSetTitle(title); }
