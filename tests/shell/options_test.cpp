// The command line: accepted options, mistakes, and the usage text.
#include "shell/options.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Options, ParsesTheCommandLine) {
  struct Case {
    std::vector<const char*> args;  // after the program name
    bool ok;
    Options expected;
    const char* errorPart;  // expected in the error when !ok
  };
  const Case cases[] = {
      {{}, true, {}, nullptr},
      {{"--window"}, true, {true, false, false}, nullptr},
      {{"--help"}, true, {false, true, false}, nullptr},
      {{"--version", "--window"}, true, {true, false, true}, nullptr},
      {{"--window", "--window"}, true, {true, false, false}, nullptr},
      {{"--windowed"}, false, {}, "unknown option '--windowed'"},
      {{"-w"}, false, {}, "unknown option '-w'"},
      {{"--"}, false, {}, "unknown option '--'"},
      {{"--window=1"}, false, {}, "'--window' takes no value"},
      {{"show.avi"}, false, {}, "unexpected argument 'show.avi'"},
      {{"--window", "--bogus"}, false, {}, "'--bogus'"},
      {{""}, false, {}, "unexpected argument ''"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"qvdemo"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Options options;
    std::string error;
    bool ok = ParseOptions(int(argv.size()), argv.data(), options, error);
    std::string label = argv.size() > 1 ? argv[1] : "(none)";
    ASSERT_EQ(ok, c.ok) << label << ": " << error;
    if (ok) {
      EXPECT_EQ(options.windowed, c.expected.windowed) << label;
      EXPECT_EQ(options.help, c.expected.help) << label;
      EXPECT_EQ(options.version, c.expected.version) << label;
      EXPECT_TRUE(error.empty());
    } else {
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << label << ": " << error;
    }
  }
}

TEST(Options, UsageNamesEveryOption) {
  std::string usage = UsageText();
  EXPECT_EQ(usage.rfind("usage: qvdemo", 0), 0u);
  for (const char* name : {"--window", "--help", "--version"}) {
    EXPECT_NE(usage.find(name), std::string::npos) << name;
    // Every option the usage lists is accepted.
    const char* argv[] = {"qvdemo", name};
    Options options;
    std::string error;
    EXPECT_TRUE(ParseOptions(2, argv, options, error)) << name;
  }
}
