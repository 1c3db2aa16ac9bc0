// The command-line parser: a table of options, each with its help line and what it sets.
#include "shell/options.h"

#include <cstring>

namespace {

// An option that takes a value writes it through apply; a flag ignores the value.
struct OptionDef {
  const char* name;
  const char* valueName;  // null for a flag
  const char* help;
  bool (*apply)(Options& options, const char* value, std::string& error);
  bool optionalValue = false;  // the value may be left out (then apply gets null)
};

const OptionDef OPTION_TABLE[] = {
    {"--window", nullptr, "play in a resizable 1024x768 window instead of full screen",
     [](Options& o, const char*, std::string&) { return o.windowed = true; }},
    {"--help", nullptr, "show this help and exit",
     [](Options& o, const char*, std::string&) { return o.help = true; }},
    {"--version", nullptr, "show the version and exit",
     [](Options& o, const char*, std::string&) { return o.version = true; }},
    {"--check", "[ARCHIVE]", "load every file of the show from ARCHIVE (default do0z.avi) and report problems",
     [](Options& o, const char* value, std::string&) {
       if (value != nullptr) o.checkArchive = value;
       return o.check = true;
     },
     true},
};

const OptionDef* FindOption(const char* name, size_t length) {
  for (const OptionDef& option : OPTION_TABLE) {
    if (std::strlen(option.name) == length && std::strncmp(option.name, name, length) == 0) return &option;
  }
  return nullptr;
}

}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // "--name=value" and "--name value" both give a value to an option that takes one.
    const char* equals = std::strchr(arg, '=');
    size_t nameLength = equals != nullptr ? size_t(equals - arg) : std::strlen(arg);
    const OptionDef* option = arg[0] == '-' ? FindOption(arg, nameLength) : nullptr;
    if (option == nullptr) {
      error = arg[0] == '-' ? std::string("unknown option '") + arg + "'"
                            : std::string("unexpected argument '") + arg + "'";
      return false;
    }
    const char* value = nullptr;
    if (option->valueName == nullptr) {
      if (equals != nullptr) {
        error = std::string("option '") + option->name + "' takes no value";
        return false;
      }
    } else if (equals != nullptr) {
      value = equals + 1;
    } else if (option->optionalValue) {
      if (i + 1 < argc && argv[i + 1][0] != '-') value = argv[++i];
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      error = std::string("option '") + option->name + "' needs a value " + option->valueName;
      return false;
    }
    if (!option->apply(options, value, error)) return false;
  }
  return true;
}

std::string UsageText() {
  std::string text = "usage: qvdemo [options]\n"
                     "Plays the show full screen; Escape ends it.\n"
                     "options:\n";
  for (const OptionDef& option : OPTION_TABLE) {
    std::string left = std::string("  ") + option.name;
    if (option.valueName != nullptr) left += std::string(" ") + option.valueName;
    if (left.size() < 22) left.resize(22, ' ');
    text += left + "  " + option.help + "\n";
  }
  return text;
}
