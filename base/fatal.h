// Message boxes for fatal data errors and the one way the program ends itself, replaceable for tests.
#pragma once

// Exit codes. Fatal data errors never end the program with 0.
constexpr int EXIT_NORMAL = 0;
constexpr int EXIT_NO_DISPLAY = 1;     // the presenter could not open
constexpr int EXIT_USAGE = 2;          // a command-line mistake
constexpr int EXIT_FATAL_DATA = 3;     // a file of the show is missing or broken
constexpr int EXIT_XML_ERROR = -1;     // XmlError's own code (255 to the shell)

// Always writes "caption: text" to standard error so that headless runs and logs see it, then
// shows a message box through the hook when a display is up.
void ShowMessageBox(const char* text, const char* caption);

// Problems with the show's data that the show lives with (a file refused, skipped or only partly
// loaded, a syntax error) are reported where they happen and counted here, so that the content
// check fails on every one of them. Every message box counts as one too.
void CountDataProblem();
int DataProblemCount();

// The platform's message box, installed while its window is open; null: standard error only.
using MessageBoxHook = void (*)(const char* text, const char* caption);
void SetMessageBoxHook(MessageBoxHook hook);

// Ends the program through the exit hook (by default std::exit). Tests and fuzzers install a hook
// that does not return normally (for example one that throws or long-jumps) to see a clean rejection.
using ExitHook = void (*)(int code);
[[noreturn]] void ExitProgram(int code);
ExitHook SetExitHook(ExitHook hook);  // returns the previous hook; null restores the default
