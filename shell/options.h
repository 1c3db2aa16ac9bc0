// The command line: the options of the program and their parser.
#pragma once

#include <string>

// What the command line asked for. No arguments at all plays the show full screen.
struct Options {
  bool windowed = false;  // --window
  bool help = false;      // --help
  bool version = false;   // --version
  float startSeconds = 0.0f;   // --start SECONDS, --part N (the later one counts)
  bool loop = false;           // --loop
  bool mute = false;           // --mute
  bool integerScale = false;   // --integer-scale
  bool linearFilter = false;   // --filter linear (nearest is the default)
  bool vsync = true;           // --novsync turns it off
  bool showFps = false;        // --show-fps
  bool check = false;          // --check [ARCHIVE]: check the content instead of playing
  std::string checkArchive = "do0z.avi";

  bool operator==(const Options&) const = default;
};

// Parses argv[1..argc-1] into options. Returns true on success; otherwise error holds one line
// naming the mistake.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// The usage text: a synopsis and one line per option.
std::string UsageText();
