// Tests of the manual page: made from the same lists as --help, and valid troff whatever the text.
#include "app/man_page.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "app/options.h"

namespace {

// Each case pairs text with what TroffText must give: a hyphen becomes \-, a backslash becomes \e,
// and a leading dot or apostrophe gets \& before it so troff reads the line as text; inside a line
// they stay as they are, and empty text stays empty.
TEST(ManPage, TroffTextEscapesWhatTroffWouldRead) {
  const struct {
    const char* text;
    const char* troff;
  } cases[] = {
      {"plain words", "plain words"},
      {"--record FILE", "\\-\\-record FILE"},
      {"a\\b", "a\\eb"},
      {".hidden request", "\\&.hidden request"},
      {"'quoted request", "\\&'quoted request"},
      {"mid.dle and it's", "mid.dle and it's"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TroffText(c.text), c.troff) << c.text;
}

TEST(ManPage, HoldsEveryOptionAndKeyOfTheHelp) {
  const std::string page = ManPage("9.8.7", "/usr/share/games/qvdemo");
  // rfind at position 0 checks that the page opens with the .TH line: the name in capitals,
  // section 6, an empty date and the version passed to ManPage.
  EXPECT_EQ(page.rfind(".TH QVDEMO 6 \"\" \"qvdemo 9.8.7\"", 0), 0u) << page.substr(0, 80);
  EXPECT_NE(page.find("/usr/share/games/qvdemo"), std::string::npos);
  const std::string usage = UsageText();
  int options = 0;
  for (const HelpLine& option : OptionHelp()) {
    // An option's name is its what up to the first space, so --record FILE is looked for as
    // --record; with no space, find gives npos and substr takes the whole string.
    const std::string name = option.what.substr(0, option.what.find(' '));
    EXPECT_NE(page.find(TroffText(name)), std::string::npos) << name;
    EXPECT_NE(page.find(TroffText(option.does)), std::string::npos) << option.does;
    // --help prints the very same line.
    EXPECT_NE(usage.find(option.does), std::string::npos) << option.does;
    ++options;
  }
  for (const HelpLine& key : KeyHelp()) {
    // A key must stand as a .B line of its escaped name, followed at once by a line of its escaped
    // description.
    EXPECT_NE(page.find(".B " + TroffText(key.what) + "\n" + TroffText(key.does) + "\n"), std::string::npos)
        << key.what;
    EXPECT_NE(usage.find(key.does), std::string::npos) << key.does;
  }
  // The options' list is the parser's own: one it accepts is among them.
  EXPECT_GT(options, 20);
  EXPECT_NE(page.find("\\-\\-gentle"), std::string::npos);
}

TEST(ManPage, EveryLineIsTextOrAKnownRequest) {
  const std::set<std::string> requests = {".TH", ".SH", ".TP", ".B", ".BI", ".PP"};
  std::istringstream lines(ManPage("1.0", "/opt/share/games/qvdemo"));
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    // Only lines starting with a dot or an apostrophe are read by troff as requests, and each is
    // named by what comes before its first space.
    if (line.empty() || (line[0] != '.' && line[0] != '\'')) continue;
    EXPECT_TRUE(requests.count(line.substr(0, line.find(' '))) == 1) << line;
  }
  EXPECT_GT(count, 50);
}

}  // namespace
