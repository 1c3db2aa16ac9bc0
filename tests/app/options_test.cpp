// The command line: accepted options, mistakes, and the usage text.
#include "app/options.h"

#include <gtest/gtest.h>

#include <vector>

// Each case names only the options it sets; every other field keeps its default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// One command line and its outcome. A success must give Options equal to expected as a whole, so
// every field the case leaves out of its designated initializers must keep its default. A failure
// need only show errorPart somewhere in the error.
struct Case {
  std::vector<const char*> args;  // after the program name
  bool ok;
  Options expected;
  const char* errorPart;  // expected in the error when !ok
};

void CheckCases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    // The program name goes first so the case's args sit at argv[1] onward; an empty case leaves
    // argv with the name alone.
    std::vector<const char*> argv = {"qvdemo"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Options options;
    std::string error;
    // The label names a case in messages: its arguments, each followed by a space, or (none).
    std::string label = c.args.empty() ? "(none)" : "";
    for (const char* a : c.args) label += std::string(a) + " ";
    const bool ok = ParseOptions(int(argv.size()), argv.data(), options, error);
    // ASSERT_EQ returns from CheckCases on a wrong outcome, so the cases after it are not run and
    // the fields of a mis-parsed line are not compared.
    ASSERT_EQ(ok, c.ok) << label << ": " << error;
    if (ok) {
      EXPECT_EQ(options, c.expected) << label;
    } else {
      // A fragment is enough here: not '8' for --part 8 is checked, while another case holds the
      // whole wording of that message.
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << label << ": " << error;
    }
  }
}

}  // namespace

// Flags take no value and may repeat. Only the exact long names are known, so --windowed, -w and
// -- are refused. An argument without dashes, even an empty one, is unexpected, and a bad option
// after a good one still fails the line.
TEST(Options, ParsesTheCommandLine) {
  CheckCases({
      {{}, true, {}, nullptr},
      {{"--window"}, true, {.windowed = true}, nullptr},
      {{"--help"}, true, {.help = true}, nullptr},
      {{"--version", "--window"}, true, {.windowed = true, .version = true}, nullptr},
      {{"--window", "--window"}, true, {.windowed = true}, nullptr},
      {{"--windowed"}, false, {}, "unknown option '--windowed'"},
      {{"-w"}, false, {}, "unknown option '-w'"},
      {{"--"}, false, {}, "unknown option '--'"},
      {{"--window=1"}, false, {}, "'--window' takes no value"},
      {{"show.avi"}, false, {}, "unexpected argument 'show.avi'"},
      {{"--window", "--bogus"}, false, {}, "'--bogus'"},
      {{""}, false, {}, "unexpected argument ''"},
  });
}

TEST(Options, UsageNamesEveryOption) {
  std::string usage = UsageText();
  EXPECT_EQ(usage.rfind("usage: qvdemo", 0), 0u);
  for (const char* name : {"--window", "--help", "--version", "--loop", "--mute", "--integer-scale", "--novsync",
                           "--show-fps", "--bench", "--bench-seek", "--watch", "--gentle"}) {
    EXPECT_NE(usage.find(name), std::string::npos) << name;
    // Every option the usage lists is accepted.
    const char* argv[] = {"qvdemo", name};
    Options options;
    std::string error;
    EXPECT_TRUE(ParseOptions(2, argv, options, error)) << name;
  }
}

// --start and --part both choose where to begin, and the later one wins, clearing the other:
// --part 2 --start 5 leaves startPart at its default. --start 0, and --filter linear followed by
// nearest, both equal the defaults; --novsync sets vsync false. --start runs from 0 to 120 and
// --part from 1 to 7.
TEST(Options, ViewerOptions) {
  CheckCases({
      {{"--start", "50"}, true, {.startSeconds = 50.0f}, nullptr},
      {{"--start=12.5"}, true, {.startSeconds = 12.5f}, nullptr},
      {{"--start", "0"}, true, {}, nullptr},
      {{"--start", "120"}, true, {.startSeconds = 120.0f}, nullptr},
      // A part's start moment comes from the sync the show plays, read after the options.
      {{"--part", "3"}, true, {.startPart = 3}, nullptr},
      {{"--part", "1"}, true, {.startPart = 1}, nullptr},
      {{"--part=7"}, true, {.startPart = 7}, nullptr},
      {{"--part", "2", "--start", "5"}, true, {.startSeconds = 5.0f}, nullptr},  // the later one counts
      {{"--start", "5", "--part", "2"}, true, {.startPart = 2}, nullptr},
      {{"--loop", "--mute", "--show-fps"}, true, {.loop = true, .mute = true, .showFps = true}, nullptr},
      {{"--watch", "--window"}, true, {.windowed = true, .watch = true}, nullptr},
      {{"--gentle"}, true, {.gentle = true}, nullptr},
      {{"--gentle", "--record", "f/"}, true, {.record = "f/", .gentle = true}, nullptr},
      {{"--gentle=on"}, false, {}, "'--gentle' takes no value"},
      {{"--bench-seek", "--fps", "30"}, true, {.benchSeek = true, .fps = 30}, nullptr},
      {{"--integer-scale", "--novsync"}, true, {.integerScale = true, .vsync = false}, nullptr},
      {{"--filter", "linear"}, true, {.linearFilter = true}, nullptr},
      {{"--filter", "linear", "--filter=nearest"}, true, {}, nullptr},
      {{"--start", "120.5"}, false, {}, "from 0 to 120"},
      {{"--start", "-1"}, false, {}, "not '-1'"},
      {{"--start", "5s"}, false, {}, "not '5s'"},
      {{"--start", "nan"}, false, {}, "not 'nan'"},
      {{"--start", ""}, false, {}, "--start"},
      {{"--start"}, false, {}, "needs a value SECONDS"},
      {{"--part", "0"}, false, {}, "from 1 to 7"},
      {{"--part", "8"}, false, {}, "not '8'"},
      {{"--part", "2.5"}, false, {}, "not '2.5'"},
      {{"--filter", "cubic"}, false, {}, "nearest or linear, not 'cubic'"},
      {{"--loop=yes"}, false, {}, "'--loop' takes no value"},
  });
}

// Whole-number options refuse fractions, trailing letters and values out of range: 1 to 1000 for
// --fps and up to 8 for --scale. A twenty-digit --fps is refused rather than parsed, and --record=
// with nothing after the sign counts as a missing value.
TEST(Options, RecordAndBenchTakeCheckedValues) {
  CheckCases({
      {{"--record", "show.mp4"}, true, {.record = "show.mp4"}, nullptr},
      {{"--record=a b.y4m", "--fps", "30", "--scale=3"}, true, {.record = "a b.y4m", .fps = 30, .scale = 3}, nullptr},
      {{"--bench", "--frames", "100"}, true, {.bench = true, .frames = 100}, nullptr},
      {{"--bench", "--fps=1000"}, true, {.bench = true, .fps = 1000}, nullptr},
      {{"--record"}, false, {}, "'--record' needs a value FILE"},
      {{"--record="}, false, {}, "'--record' needs a value FILE"},
      {{"--fps", "0"}, false, {}, "'--fps' needs a whole number from 1 to 1000, not '0'"},
      {{"--fps", "1001"}, false, {}, "not '1001'"},
      {{"--fps", "29.97"}, false, {}, "not '29.97'"},
      {{"--fps", "60x"}, false, {}, "not '60x'"},
      {{"--scale", "9"}, false, {}, "'--scale' needs a whole number from 1 to 8"},
      {{"--frames", "-1"}, false, {}, "'--frames' needs a whole number"},
      {{"--fps", "99999999999999999999"}, false, {}, "'--fps' needs a whole number"},
      {{"--bench=1"}, false, {}, "'--bench' takes no value"},
      {{"--watch=data"}, false, {}, "'--watch' takes no value"},
  });
}

// --flash-report takes a file or a folder such as frames/, and --chart and --flash-limit go with
// it. --flash-limit allows 0, and --start keeps its fraction, 56.3.
TEST(Options, FlashReportTakesARecordingAChartAndALimit) {
  CheckCases({
      {{"--flash-report", "g.y4m"}, true, {.flashReport = "g.y4m"}, nullptr},
      {{"--flash-report=frames/", "--fps", "30", "--chart", "c.png", "--flash-limit=3", "--start", "56.3"},
       true,
       {.fps = 30, .startSeconds = 56.3f, .flashReport = "frames/", .chart = "c.png", .flashLimit = 3},
       nullptr},
      {{"--flash-report"}, false, {}, "'--flash-report' needs a value FILE"},
      {{"--flash-report="}, false, {}, "'--flash-report' needs a value FILE"},
      {{"--chart", "--flash-report"}, false, {}, "'--chart' needs a value FILE"},
      {{"--flash-limit", "-1"}, false, {}, "'--flash-limit' needs a whole number from 0 to 1000"},
  });
}

// A value that is missing is never taken from the next option, and "--name=" is no value.
TEST(Options, ValuesThatLookLikeOptionsAreRefused) {
  // A value starting with two dashes is refused whether it is given apart or after =, but
  // ./--bench is accepted as a value. The value of --check is optional: --check before an option
  // sets check alone and the option is still parsed, while a plain word becomes checkArchive.
  CheckCases({
      {{"--record", "--bench"}, false, {}, "'--record' needs a value FILE"},
      {{"--record=--bench"}, false, {}, "'--record' needs a value FILE, not '--bench'"},
      {{"--record", "./--bench"}, true, {.record = "./--bench"}, nullptr},
      {{"--start", "--window"}, false, {}, "'--start' needs a value SECONDS"},
      {{"--filter", "--mute"}, false, {}, "'--filter' needs a value"},
      {{"--check", "--window"}, true, {.windowed = true, .check = true}, nullptr},
      {{"--check=--window"}, false, {}, "'--check' needs a value [ARCHIVE], not '--window'"},
      {{"--check="}, false, {}, "'--check' needs a value [ARCHIVE]"},
      {{"--check", "my.zip"}, true, {.check = true, .checkArchive = "my.zip"}, nullptr},
      {{"--fps="}, false, {}, "'--fps' needs a value N"},
      {{"--start="}, false, {}, "'--start' needs a value SECONDS"},
  });
}

// --tap takes 1 to 4 and goes with --part and --mute. It is refused beside --record, --bench,
// --loop or --watch, whichever of the two comes first on the line.
TEST(Options, SyncOptions) {
  CheckCases({
      {{"--write-sync", "mine.txt"}, true, {.writeSync = "mine.txt"}, nullptr},
      {{"--write-sync="}, false, {}, "'--write-sync' needs a value FILE"},
      {{"--write-sync"}, false, {}, "'--write-sync' needs a value FILE"},
      {{"--tap", "1"}, true, {.tap = 1}, nullptr},
      {{"--tap=4", "--part", "5", "--mute"}, true, {.startPart = 5, .mute = true, .tap = 4}, nullptr},
      {{"--tap", "0"}, false, {}, "'--tap' needs a whole number from 1 to 4, not '0'"},
      {{"--tap", "5"}, false, {}, "not '5'"},
      {{"--tap"}, false, {}, "'--tap' needs a value N"},
      {{"--tap", "1", "--record", "x.y4m"}, false, {}, "does not go with --record, --bench, --loop or --watch"},
      {{"--bench", "--tap", "2"}, false, {}, "does not go with"},
      {{"--loop", "--tap", "3"}, false, {}, "does not go with"},
      {{"--watch", "--tap", "1"}, false, {}, "does not go with"},
  });
}
