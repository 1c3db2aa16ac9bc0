// The command line: the options of the program and their parser.
#pragma once

#include <string>
#include <vector>

// What the command line asked for. No arguments at all plays the show full screen.
struct Options {
  bool windowed = false;  // --window
  bool help = false;      // --help
  bool version = false;   // --version
  std::string record;     // --record FILE: render at a fixed step, no window, into FILE
  bool overwrite = false; // --overwrite: --record may replace an existing output
  bool bench = false;     // --bench: render at a fixed step as fast as possible and report times
  bool benchSeek = false; // --bench-seek: time seeks to random moments and report them
  int fps = 60;           // --fps N: frames per second of the fixed step
  int scale = 0;          // --scale N: enlarge recorded frames N times; 0 picks per format
  int frames = 0;         // --frames N: record or benchmark only the first N frames; 0: all
  float startSeconds = 0.0f;   // --start SECONDS (the later of --start and --part counts)
  int startPart = 0;           // --part N: where part N begins in the sync played; 0: startSeconds
  bool loop = false;           // --loop
  bool mute = false;           // --mute
  bool gentle = false;         // --gentle: no general or red flash anywhere (app/gentle.h)
  bool integerScale = false;   // --integer-scale
  bool linearFilter = false;   // --filter linear (nearest is the default)
  bool vsync = true;           // --novsync turns it off
  bool showFps = false;        // --show-fps
  bool watch = false;          // --watch: reload the show's files when they change
  bool check = false;          // --check [ARCHIVE]: check the content instead of playing
  std::string checkArchive = "do0z.avi";
  std::string writeSync;       // --write-sync FILE: write the built-in sync into FILE instead of playing
  int tap = 0;                 // --tap N: Space taps cues for track N (1 to 4) into sync.txt
  std::string flashReport;     // --flash-report FILE: analyse a recording's flashes instead of playing
  std::string chart;           // --chart FILE: where --flash-report draws its chart
  int flashLimit = 0;          // --flash-limit N: flashes a second --flash-report allows

  bool operator==(const Options&) const = default;
};

// Parses argv[1..argc-1] into options. Returns true on success; otherwise error holds one line
// naming the mistake.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// One entry of the help: what to type (an option with its value, or keys) and what it does. The
// usage text and the manual page are both made from these lists.
struct HelpLine {
  std::string what;
  std::string does;
};
std::vector<HelpLine> OptionHelp();
std::vector<HelpLine> KeyHelp();

// The usage text: a synopsis, the keys and one line per option.
std::string UsageText();
