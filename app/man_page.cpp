// The manual page qvdemo(6), in troff, made from the same option and key lists as --help.
#include "app/man_page.h"

#include <vector>

#include "app/options.h"

// Each backslash becomes \e and each hyphen \-, so troff prints a literal backslash and a true
// minus sign; for example "--gentle" becomes "\-\-gentle". Every other character is copied as it
// is.
std::string TroffText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  // A line beginning with '.' or '\'' would be read as a request.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

std::string ManPage(const std::string& version, const std::string& packFolder) {
  std::string page;
  // The date field of .TH is left empty, and the version goes through TroffText, so a hyphen in it
  // prints as a minus.
  page += ".TH QVDEMO 6 \"\" \"qvdemo " + TroffText(version) + "\" \"Games\"\n";
  page += ".SH NAME\nqvdemo \\- a real-time, software-rendered audiovisual show\n";
  page += ".SH SYNOPSIS\n.B qvdemo\n[\\fIoptions\\fR]\n";
  page += ".SH DESCRIPTION\n"
          "Plays a self-running show of 120 seconds, one music track and seven visual parts drawn in "
          "software, full screen. It ends by itself; Escape ends it early.\n"
          ".PP\n"
          "The show flashes: white flashes on the beats and pulses into the negative. Viewers who are "
          "sensitive to flashing light should play it with \\fB\\-\\-gentle\\fR or press G while it plays.\n";
  page += ".SH KEYS\n";
  // Each key becomes a tagged paragraph: its name in bold as the tag, then its description, both
  // escaped.
  for (const HelpLine& key : KeyHelp()) page += ".TP\n.B " + TroffText(key.what) + "\n" + TroffText(key.does) + "\n";
  page += ".SH OPTIONS\n";
  for (const HelpLine& option : OptionHelp()) {
    // An option is split at its first space, so "--fps N" gives .BI "\-\-fps " "N": the name in
    // bold, with the space kept inside the first quoted argument, and everything after the space
    // in italics. An option with no space is set in bold alone.
    const size_t space = option.what.find(' ');
    page += ".TP\n";
    if (space == std::string::npos) {
      page += ".B " + TroffText(option.what) + "\n";
    } else {
      page += ".BI \"" + TroffText(option.what.substr(0, space)) + " \" \"" + TroffText(option.what.substr(space + 1)) +
              "\"\n";
    }
    page += TroffText(option.does) + "\n";
  }
  // Only packFolder is passed through TroffText; the rest of this text is already written with
  // troff escapes.
  page += ".SH FILES\n"
          "All of the show is read from the archive \\fIdo0z.avi\\fR, looked for in this order: the working "
          "directory, \\fIdata/\\fR, the program's own folder, \\fI$XDG_DATA_HOME/games/qvdemo\\fR "
          "(\\fI~/.local/share/games/qvdemo\\fR), each \\fIgames/qvdemo\\fR folder of \\fI$XDG_DATA_DIRS\\fR, "
          "and \\fI" + TroffText(packFolder) + "\\fR. "
          "A single file of the show on disk, in the working directory or under \\fIdata/\\fR, is taken "
          "in preference to the archive's copy.\n"
          ".B qvdemo \\-\\-check\n"
          "says which archive is in use.\n";
  page += ".SH EXIT STATUS\n0 when the show ended normally, 1 without a display, 2 for a mistake on the "
          "command line, 3 for content the show cannot use, 4 for a recording that could not be written, "
          "130 for a recording stopped by Ctrl\\-C.\n";
  return page;
}
