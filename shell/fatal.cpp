// Message boxes for fatal data errors and the replaceable program exit.
#include "shell/fatal.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace {
// Holds the process-wide fatal-error state: whether message boxes may be shown, their parent
// window, and an optional exit hook. ShowMessageBox always writes to stderr and shows a dialog
// only after SetMessageBoxDisplay enables one. ExitProgram flushes stdout, then calls the hook and
// then std::exit.
struct FatalState {
  bool displayAvailable = false;
  SDL_Window* window = nullptr;
  ExitHook hook = nullptr;
};
FatalState fatal;
}  // namespace

void ShowMessageBox(const char* text, const char* caption) {
  std::fprintf(stderr, "%s%s%s\n", caption, caption[0] != '\0' ? ": " : "", text);
  std::fflush(stderr);
  if (fatal.displayAvailable) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, fatal.window);
  }
}

void SetMessageBoxDisplay(bool available, void* sdlWindow) {
  fatal.displayAvailable = available;
  fatal.window = static_cast<SDL_Window*>(sdlWindow);
}

void ExitProgram(int code) {
  std::fflush(stdout);
  // A hook that throws skips std::exit, and the exception then unwinds from the caller.
  if (fatal.hook != nullptr) fatal.hook(code);
  std::exit(code);
}

ExitHook SetExitHook(ExitHook hook) {
  ExitHook previous = fatal.hook;
  fatal.hook = hook;
  return previous;
}
