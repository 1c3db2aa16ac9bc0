// Diagnostic lines for developers: silent unless QVDEMO_DEBUG is set, then sent to stderr.
#pragma once

// printf-style; does nothing when the environment variable QVDEMO_DEBUG is unset.
void DebugOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether DebugOutput writes anything (QVDEMO_DEBUG is set).
bool DebugOutputEnabled();
