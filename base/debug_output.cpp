// Diagnostic lines for developers: silent unless QVDEMO_DEBUG is set, then sent to stderr.
#include "base/debug_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// Read anew on every call: the lines come only from loaders at set-up, and a test can switch
// them on and off with setenv without a reset.
bool DebugOutputEnabled() { return std::getenv("QVDEMO_DEBUG") != nullptr; }

void DebugOutput(const char* format, ...) {
  if (!DebugOutputEnabled()) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}
