// Message boxes for fatal data errors and the replaceable program exit.
#include "base/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Shared state: the message box hook, the exit hook (null means plain std::exit) and the data
// problem count, which both ShowMessageBox and CountDataProblem raise by one.
struct FatalState {
  MessageBoxHook messageBox = nullptr;
  ExitHook hook = nullptr;
  int dataProblems = 0;
};
FatalState fatal;
}  // namespace

void ShowMessageBox(const char* text, const char* caption) {
  // An empty caption drops the ": " separator, so only the text is written.
  std::fprintf(stderr, "%s%s%s\n", caption, caption[0] != '\0' ? ": " : "", text);
  std::fflush(stderr);
  ++fatal.dataProblems;
  if (fatal.messageBox != nullptr) fatal.messageBox(text, caption);
}

void CountDataProblem() { ++fatal.dataProblems; }
int DataProblemCount() { return fatal.dataProblems; }

void SetMessageBoxHook(MessageBoxHook hook) { fatal.messageBox = hook; }

void ExitProgram(int code) {
  std::fflush(stdout);
  // A hook that returns lets the exit go on to std::exit.
  if (fatal.hook != nullptr) fatal.hook(code);
  std::exit(code);
}

ExitHook SetExitHook(ExitHook hook) {
  ExitHook previous = fatal.hook;
  fatal.hook = hook;
  return previous;
}
