// Diagnostic lines for developers: silent unless QVDEMO_DEBUG is set, then written to standard error.
#pragma once

// printf-style; does nothing when the environment variable QVDEMO_DEBUG is unset.
void DebugOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether DebugOutput writes anything (QVDEMO_DEBUG is set).
bool DebugOutputEnabled();
