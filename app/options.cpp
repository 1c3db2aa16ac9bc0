// The command-line parser: a table of options, each with its help line and what it sets.
#include "app/options.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/timeline.h"

namespace {

// A whole number in [low, high] into out; otherwise an error naming the option.
bool ParseInt(const char* option, const char* value, int low, int high, int& out, std::string& error) {
  // strtol in base 10 skips leading white space. An argument with no digits leaves end at value,
  // and trailing characters such as "60x" leave *end non-zero; both are rejected. The range test
  // runs on the long before it is narrowed, so out is written only on success. For example, "--fps
  // 0" gives n = 0 < low 1 and the error "option '--fps' needs a whole number from 1 to 1000, not
  // '0'".
  char* end = nullptr;
  long n = std::strtol(value, &end, 10);
  if (end == value || *end != '\0' || n < low || n > high) {
    error = std::string("option '") + option + "' needs a whole number from " + std::to_string(low) + " to " +
            std::to_string(high) + ", not '" + value + "'";
    return false;
  }
  // The cast cannot overflow, since n has just been checked against the int bounds low and high.
  out = int(n);
  return true;
}

// An option that takes a value writes it through apply; a flag ignores the value.
struct OptionDef {
  // This is the whole option as typed, with its leading "--". FindOption matches it only in full,
  // never by prefix.
  const char* name;
  const char* valueName;  // null for a flag
  const char* help;
  // It returns false after filling error when the value is rejected. Flags ignore value, which is
  // null for them.
  bool (*apply)(Options& options, const char* value, std::string& error);
  bool optionalValue = false;  // the value may be left out (then apply gets null)
};

bool ParseStart(Options& o, const char* value, std::string& error) {
  char* end = nullptr;
  double seconds = std::strtod(value, &end);
  // The isfinite test is needed because strtod also accepts spellings of infinity and NaN, which
  // the range comparisons alone would not all catch.
  if (end == value || *end != '\0' || !std::isfinite(seconds) || seconds < 0.0 || seconds > SHOW_LENGTH) {
    error = std::string("--start needs a number of seconds from 0 to 120, not '") + value + "'";
    return false;
  }
  o.startSeconds = float(seconds);
  // Clearing the other start field makes whichever of --start and --part comes later on the line
  // win. For example, "--part 3 --start 10" starts at 10 s with startPart 0.
  o.startPart = 0;
  return true;
}

bool ParsePart(Options& o, const char* value, std::string& error) {
  char* end = nullptr;
  long part = std::strtol(value, &end, 10);
  if (end == value || *end != '\0' || part < 1 || part > PART_COUNT) {
    error = std::string("--part needs a part number from 1 to 7, not '") + value + "'";
    return false;
  }
  // The moment is taken from the sync the show plays, known only once sync.txt is read.
  o.startPart = int(part);
  // This mirrors ParseStart: a later --part drops an earlier --start.
  o.startSeconds = 0.0f;
  return true;
}

bool ParseFilter(Options& o, const char* value, std::string& error) {
  if (std::strcmp(value, "nearest") == 0 || std::strcmp(value, "linear") == 0) {
    // Only "nearest" or "linear" reach this line, so the first letter is enough to tell them
    // apart.
    o.linearFilter = value[0] == 'l';
    return true;
  }
  error = std::string("--filter is nearest or linear, not '") + value + "'";
  return false;
}

// Table order is the order of the help text, and FindOption returns the first entry whose name
// matches. The flag lambdas return the result of their assignment, which is true, so they cannot
// fail.
const OptionDef OPTION_TABLE[] = {
    {"--window", nullptr, "play in a resizable 1024x768 window instead of full screen",
     [](Options& o, const char*, std::string&) { return o.windowed = true; }},
    {"--start", "SECONDS", "begin at this second of the show (0 to 120)", ParseStart},
    {"--part", "N", "begin where part N (1 to 7) begins", ParsePart},
    {"--loop", nullptr, "play again from the beginning after the end",
     [](Options& o, const char*, std::string&) { return o.loop = true; }},
    {"--mute", nullptr, "play without sound",
     [](Options& o, const char*, std::string&) { return o.mute = true; }},
    {"--gentle", nullptr, "gentle mode for viewers sensitive to flashing light: flashes, inversions and fades "
     "softened to a slow swing of brightness everywhere on the screen, no general or red flash (G switches it "
     "while playing)",
     [](Options& o, const char*, std::string&) { return o.gentle = true; }},
    {"--integer-scale", nullptr, "scale the picture by whole multiples only",
     [](Options& o, const char*, std::string&) { return o.integerScale = true; }},
    {"--filter", "nearest|linear", "how the picture is scaled (nearest by default)", ParseFilter},
    {"--novsync", nullptr, "do not wait for the display's refresh",
     [](Options& o, const char*, std::string&) { return !(o.vsync = false); }},
    {"--show-fps", nullptr, "show the frames per second in the window title",
     [](Options& o, const char*, std::string&) { return o.showFps = true; }},
    {"--watch", nullptr, "reload the show's files beside the program when they change",
     [](Options& o, const char*, std::string&) { return o.watch = true; }},
    {"--record", "FILE", "render the show without a window into FILE: .mp4 and other video files "
     "(with the music, needs ffmpeg), .y4m, or a folder of PNG frames",
     [](Options& o, const char* v, std::string& e) {
       o.record = v;
       if (o.record.empty()) e = "option '--record' needs a file name";
       return !o.record.empty();
     }},
    {"--overwrite", nullptr, "let --record replace an existing file or folder of frames (never the show's own files)",
     [](Options& o, const char*, std::string&) { return o.overwrite = true; }},
    {"--bench", nullptr, "render the show as fast as possible and print frame times per part",
     [](Options& o, const char*, std::string&) { return o.bench = true; }},
    {"--bench-seek", nullptr, "time 100 seeks to random moments of the show and print their latency",
     [](Options& o, const char*, std::string&) { return o.benchSeek = true; }},
    {"--fps", "N", "frames per second of --record and --bench (default 60)",
     [](Options& o, const char* v, std::string& e) { return ParseInt("--fps", v, 1, 1000, o.fps, e); }},
    {"--scale", "N", "enlarge recorded frames N times, pixels kept sharp (default 2 for video files)",
     [](Options& o, const char* v, std::string& e) { return ParseInt("--scale", v, 1, 8, o.scale, e); }},
    {"--frames", "N", "record or benchmark only the first N frames",
     [](Options& o, const char* v, std::string& e) { return ParseInt("--frames", v, 1, 1000000, o.frames, e); }},
    {"--write-sync", "FILE", "write the show's built-in sync (part starts, cue tracks) into FILE, "
     "the format of sync.txt; an existing FILE is left alone",
     [](Options& o, const char* v, std::string& e) {
       o.writeSync = v;
       if (o.writeSync.empty()) e = "option '--write-sync' needs a file name";
       return !o.writeSync.empty();
     }},
    {"--tap", "N", "play the show and tap cues for track N (1 to 4) to the music: Space taps track N "
     "(and does not pause), keys 1 to 4 tap their track; at the end the taps go into sync.txt",
     [](Options& o, const char* v, std::string& e) { return ParseInt("--tap", v, 1, CUE_TRACK_COUNT, o.tap, e); }},
    {"--flash-report", "FILE", "analyse a recording (.y4m, or a folder of PNG frames at --fps) for general and "
     "red flashes in the whole picture and every 170x128 window, print the worst seconds and draw a chart",
     [](Options& o, const char* v, std::string& e) {
       o.flashReport = v;
       if (o.flashReport.empty()) e = "option '--flash-report' needs a file name";
       return !o.flashReport.empty();
     }},
    {"--chart", "FILE", "where --flash-report draws its chart (default: the recording's name + .flashes.png)",
     [](Options& o, const char* v, std::string& e) {
       o.chart = v;
       if (o.chart.empty()) e = "option '--chart' needs a file name";
       return !o.chart.empty();
     }},
    {"--flash-limit", "N", "the most flashes in a second --flash-report allows (default 0: none, and no window "
     "moving by 0.08 within a second)",
     [](Options& o, const char* v, std::string& e) { return ParseInt("--flash-limit", v, 0, 1000, o.flashLimit, e); }},
    {"--help", nullptr, "show this help and exit",
     [](Options& o, const char*, std::string&) { return o.help = true; }},
    {"--version", nullptr, "show the version and exit",
     [](Options& o, const char*, std::string&) { return o.version = true; }},
    {"--check", "[ARCHIVE]", "load every file of the show from ARCHIVE (default do0z.avi) and report problems",
     [](Options& o, const char* value, std::string&) {
       // A null value means the optional archive was left out, so checkArchive keeps its default.
       if (value != nullptr) o.checkArchive = value;
       return o.check = true;
     },
     true},
};

// "--" followed by anything: the shape of every option of the program.
bool LooksLikeOption(const char* arg) { return arg[0] == '-' && arg[1] == '-'; }

// The name may be the front of "--name=value" with no terminator at length, hence the length test
// and then strncmp. For example, "--fps=30" gives length 5 and matches "--fps" but not "--frames";
// "--win" matches nothing.
const OptionDef* FindOption(const char* name, size_t length) {
  for (const OptionDef& option : OPTION_TABLE) {
    if (std::strlen(option.name) == length && std::strncmp(option.name, name, length) == 0) return &option;
  }
  return nullptr;
}

}  // namespace

// Arguments are applied left to right, so a repeated option keeps its last value. argv[0] is
// skipped.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // "--name=value" and "--name value" both give a value to an option that takes one.
    const char* equals = std::strchr(arg, '=');
    // For "--start=5", equals - arg is 7, the length of "--start". Without '=' the whole argument
    // is the name.
    size_t nameLength = equals != nullptr ? size_t(equals - arg) : std::strlen(arg);
    // An argument not starting with '-' is a stray argument. A single-dash one such as "-x" still
    // goes to FindOption, finds nothing, and is reported as an unknown option.
    const OptionDef* option = arg[0] == '-' ? FindOption(arg, nameLength) : nullptr;
    if (option == nullptr) {
      error = arg[0] == '-' ? std::string("unknown option '") + arg + "'"
                            : std::string("unexpected argument '") + arg + "'";
      return false;
    }
    const char* value = nullptr;
    // A flag given as "--mute=1" is an error rather than a silently ignored value.
    if (option->valueName == nullptr) {
      if (equals != nullptr) {
        error = std::string("option '") + option->name + "' takes no value";
        return false;
      }
    } else if (equals != nullptr) {
      value = equals + 1;
    } else if (option->optionalValue) {
      // An optional value is taken from the next argument only if it does not begin with '-'. So
      // "--check --window" checks the default archive and then reads --window as its own option.
      if (i + 1 < argc && argv[i + 1][0] != '-') value = argv[++i];
    } else if (i + 1 < argc && !LooksLikeOption(argv[i + 1])) {
      value = argv[++i];
    } else {
      error = std::string("option '") + option->name + "' needs a value " + option->valueName;
      return false;
    }
    // "--name=" gives no value at all, and a value spelled like an option is a forgotten value
    // (a file of that name is still reached as "./--name").
    if (value != nullptr && (value[0] == '\0' || LooksLikeOption(value))) {
      error = std::string("option '") + option->name + "' needs a value " + option->valueName +
              (value[0] == '\0' ? "" : std::string(", not '") + value + "'");
      return false;
    }
    // apply writes error itself when it fails, and parsing stops at the first failure.
    if (!option->apply(options, value, error)) return false;
  }
  // This runs after the loop, so the conflict is found whichever order the options were given in.
  if (options.tap > 0 && (!options.record.empty() || options.bench || options.loop || options.watch)) {
    error = "--tap plays the show once, live: it does not go with --record, --bench, --loop or --watch";
    return false;
  }
  return true;
}

// Each entry pairs the option with its value name, such as "--fps N" or "--check [ARCHIVE]", next
// to the table's help text.
std::vector<HelpLine> OptionHelp() {
  std::vector<HelpLine> lines;
  for (const OptionDef& option : OPTION_TABLE) {
    std::string what = option.name;
    if (option.valueName != nullptr) what += std::string(" ") + option.valueName;
    lines.push_back({what, option.help});
  }
  return lines;
}

std::vector<HelpLine> KeyHelp() {
  return {
      {"Escape, Q", "end the show"},
      {"F11, Alt+Enter", "switch between full screen and a window"},
      {"F12", "write the screen to qvdemo-0001.png, qvdemo-0002.png, ... in the working directory"},
      {"Space", "pause and resume (with --tap: tap a cue for the track tapped)"},
      {"1 to 4", "with --tap: tap a cue for that track"},
      {"Left, Right", "1 s back or on (with Shift: 5 s)"},
      {"Page Up, Page Down", "the start of the part (or of the part before), the next part"},
      {"Home", "from the beginning"},
      {"Tab", "show or hide the maker's overlay"},
      {"G", "gentle mode on or off"},
  };
}

std::string UsageText() {
  // The left column is indented two spaces, padded to 22 characters and followed by two more
  // spaces. Longer entries are not cut and push their text right. For example, "--flash-report
  // FILE" is 19 characters, becomes 21 with the indent, and is padded to 22.
  auto column = [](std::string left) {
    left = "  " + left;
    if (left.size() < 22) left.resize(22, ' ');
    return left + "  ";
  };
  std::string text = "usage: qvdemo [options]\n"
                     "Plays the show full screen; Escape ends it.\n"
                     "keys:\n";
  // Keys are listed before options, both through the same column so their descriptions line up.
  for (const HelpLine& key : KeyHelp()) text += column(key.what) + key.does + "\n";
  text += "options:\n";
  for (const HelpLine& option : OptionHelp()) text += column(option.what) + option.does + "\n";
  return text;
}
