// The command line: the options of the program and their parser.
#pragma once

#include <string>

// What the command line asked for. No arguments at all plays the show full screen.
struct Options {
  bool windowed = false;  // --window
  bool help = false;      // --help
  bool version = false;   // --version
  std::string record;     // --record FILE: render at a fixed step, no window, into FILE
  bool bench = false;     // --bench: render at a fixed step as fast as possible and report times
  int fps = 60;           // --fps N: frames per second of the fixed step
  int scale = 0;          // --scale N: enlarge recorded frames N times; 0 picks per format
  int frames = 0;         // --frames N: record or benchmark only the first N frames; 0: all
};

// Parses argv[1..argc-1] into options. Returns true on success; otherwise error holds one line
// naming the mistake.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// The usage text: a synopsis and one line per option.
std::string UsageText();
