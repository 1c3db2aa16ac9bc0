// The command line: accepted options, mistakes, and the usage text.
#include "shell/options.h"

#include <gtest/gtest.h>

#include <vector>

// Each case names only the options it sets; every other field keeps its default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

TEST(Options, ParsesTheCommandLine) {
  // Each case lists only the arguments after the program name; when ok is true the parsed flags
  // are compared with expected, and otherwise errorPart only has to appear somewhere in the error
  // text.
  struct Case {
    std::vector<const char*> args;  // after the program name
    bool ok;
    Options expected;
    const char* errorPart;  // expected in the error when !ok
  };
  // A repeated --window is still accepted. Near-miss names, a bare "--", a value given to a flag,
  // a positional argument and an empty argument are all rejected. A bad argument after a good one
  // still fails the whole parse.
  const Case cases[] = {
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
  };
  for (const Case& c : cases) {
    // ParseOptions takes the argv of main, so the program name comes first and argc is the full
    // vector size.
    std::vector<const char*> argv = {"qvdemo"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Options options;
    std::string error;
    bool ok = ParseOptions(int(argv.size()), argv.data(), options, error);
    // The first real argument names the case; the empty case has no argv[1], so it is labelled
    // "(none)".
    std::string label = argv.size() > 1 ? argv[1] : "(none)";
    ASSERT_EQ(ok, c.ok) << label << ": " << error;
    if (ok) {
      EXPECT_EQ(options.windowed, c.expected.windowed) << label;
      EXPECT_EQ(options.help, c.expected.help) << label;
      EXPECT_EQ(options.version, c.expected.version) << label;
      // A successful parse must leave the error string untouched.
      EXPECT_TRUE(error.empty());
    } else {
      // Matching a substring lets each case check its key phrase without fixing the whole message.
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << label << ": " << error;
    }
  }
}

TEST(Options, UsageNamesEveryOption) {
  std::string usage = UsageText();
  // rfind with position 0 can only match at the start, so this checks that the usage text begins
  // with the prefix.
  EXPECT_EQ(usage.rfind("usage: qvdemo", 0), 0u);
  for (const char* name : {"--window", "--help", "--version", "--bench"}) {
    EXPECT_NE(usage.find(name), std::string::npos) << name;
    // Every option the usage lists is accepted.
    const char* argv[] = {"qvdemo", name};
    Options options;
    std::string error;
    // Each listed name is passed on its own, so --bench must parse without any further arguments.
    EXPECT_TRUE(ParseOptions(2, argv, options, error)) << name;
  }
}

TEST(Options, RecordAndBenchTakeCheckedValues) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    Options expected;
    const char* errorPart;
  };
  // A value can follow as the next argument or after '=', and may contain spaces. The messages
  // give the ranges as 1 to 1000 for fps and 1 to 8 for scale. Fractions, trailing letters, signs
  // and numbers too large to hold are rejected.
  const Case cases[] = {
      {{"--record", "show.mp4"}, true, {.record = "show.mp4"}, nullptr},
      {{"--record=a b.y4m", "--fps", "30", "--scale=3"}, true, {.record = "a b.y4m", .fps = 30, .scale = 3}, nullptr},
      {{"--bench", "--frames", "100"}, true, {.bench = true, .frames = 100}, nullptr},
      {{"--bench", "--fps=1000"}, true, {.bench = true, .fps = 1000}, nullptr},
      {{"--record"}, false, {}, "'--record' needs a value FILE"},
      {{"--record="}, false, {}, "'--record' needs a file name"},
      {{"--fps", "0"}, false, {}, "'--fps' needs a whole number from 1 to 1000, not '0'"},
      {{"--fps", "1001"}, false, {}, "not '1001'"},
      {{"--fps", "29.97"}, false, {}, "not '29.97'"},
      {{"--fps", "60x"}, false, {}, "not '60x'"},
      {{"--scale", "9"}, false, {}, "'--scale' needs a whole number from 1 to 8"},
      {{"--frames", "-1"}, false, {}, "'--frames' needs a whole number"},
      {{"--fps", "99999999999999999999"}, false, {}, "'--fps' needs a whole number"},
      {{"--bench=1"}, false, {}, "'--bench' takes no value"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"qvdemo"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Options options;
    std::string error;
    bool ok = ParseOptions(int(argv.size()), argv.data(), options, error);
    // Every case here has at least one argument, so argv[1] always exists.
    std::string label = argv[1];
    ASSERT_EQ(ok, c.ok) << label << ": " << error;
    if (ok) {
      // Only the five fields these options set are compared here.
      EXPECT_EQ(options.record, c.expected.record) << label;
      EXPECT_EQ(options.bench, c.expected.bench) << label;
      EXPECT_EQ(options.fps, c.expected.fps) << label;
      EXPECT_EQ(options.scale, c.expected.scale) << label;
      EXPECT_EQ(options.frames, c.expected.frames) << label;
    } else {
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << label << ": " << error;
    }
  }
}
