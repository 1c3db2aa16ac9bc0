// The sync file: a line-oriented text of sections ("parts", "track 1" to "track 4") and times.
#include "app/sync_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/data_archive.h"
#include "base/float_chars.h"
#include "base/replacing_file.h"

namespace {

// A section: the parts (index 0) or a track (index 1 to 4).
constexpr int PARTS_SECTION = 0;
// Index 0 is the parts section and 1 to CUE_TRACK_COUNT are the tracks, so a track's number is its
// own index and its cues live at cueTimes[index - 1].
constexpr int SECTION_COUNT = 1 + CUE_TRACK_COUNT;

// Error messages quote at most this much of a word.
constexpr size_t QUOTE_MAX = 32;

// The length of the UTF-8 sequence at the start of text when it is well formed and shows as
// something (no control character, no invisible mark such as a byte-order mark or a zero-width
// space); 0 otherwise.
size_t VisibleSequence(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  // A single byte counts only when it is printable ASCII; other control bytes and DEL give 0.
  if (lead < 0x80) return lead >= 0x20 && lead != 0x7f ? 1 : 0;
  size_t length = 0;
  uint32_t point = 0;
  // Leads 0xc0 and 0xc1 could only begin an overlong two-byte form, so excluding them here spares
  // that length an overlong check below; leads from 0xf5 up would pass U+10FFFF.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    point = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    point = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    point = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text is not well formed.
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
    // Each continuation byte must have the form 10xxxxxx and adds its low six bits. For example,
    // e2 80 8b gives 2, then 2 << 6 = 0x80, then 0x80 << 6 | 0x0b = 0x200b, a zero-width space,
    // which is refused as invisible.
    point = (point << 6) | (byte(i) & 0x3f);
  }
  const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
  const bool invalid = overlong || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff);
  // Below 0xa0 this catches the C1 controls 0x80 to 0x9f; a two-byte form can never yield a value
  // under 0x80, because leads c0 and c1 are already refused.
  const bool invisible = point < 0xa0 || point == 0xad || (point >= 0x200b && point <= 0x200f) ||
                         (point >= 0x2028 && point <= 0x202e) || (point >= 0x2060 && point <= 0x206f) ||
                         point == 0xfeff;
  return invalid || invisible ? 0 : length;
}

// A word as a message shows it: what does not show as itself (a control character, a byte that is
// not UTF-8, an invisible mark) as \xNN escapes of its bytes.
std::string Escaped(std::string_view word) {
  std::string shown;
  for (size_t at = 0; at < word.size();) {
    // Visible characters are copied whole. Any other byte is escaped on its own and the scan
    // resumes at the next byte, so a bad multi-byte sequence becomes several escapes; a lone 0xff,
    // for example, shows as \xff.
    const size_t length = VisibleSequence(word.substr(at));
    if (length > 0) {
      shown.append(word.substr(at, length));
      at += length;
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(word[at++]));
    shown += escape;
  }
  return shown;
}

// At most QUOTE_MAX bytes of the word, cut before a character rather than inside one, in quotes.
std::string Quote(std::string_view word) {
  size_t cut = std::min(word.size(), QUOTE_MAX);
  while (cut < word.size() && cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xc0) == 0x80) --cut;
  std::string quoted = "'";
  quoted += Escaped(word.substr(0, cut));
  // The escapes are added after the cut, so the quoted text can be longer than QUOTE_MAX bytes.
  quoted += cut == word.size() ? "'" : "...'";
  return quoted;
}

// The shortest fixed-point decimal that reads back as value; "0" for zero.
std::string FormatTime(float value) {
  char text[128];
  std::to_chars_result result = FloatToCharsFixed(text, text + sizeof text, value);
  // The text is built from the range up to result.ptr, so the buffer needs no terminating NUL.
  return std::string(text, result.ptr);
}

// One time: a decimal number of seconds, not negative, finite, the whole word.
bool ParseTime(std::string_view word, float& value) {
  // An empty word and a leading sign are refused up front; AddTime then checks for '-' on its own
  // to report a negative time.
  if (word.empty() || word[0] == '-' || word[0] == '+') return false;
  const char* end = word.data() + word.size();
  std::from_chars_result result = FloatFromChars(word.data(), end, value);
  // The whole word must be consumed, so "1.5s" fails, and any non-finite value that parses is
  // refused.
  return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// The parser builds its tables line by line, and LoadSyncFile moves them out only after CheckParts
// passes, so a failed load never touches the caller's tables.
struct Parser {
  Parser(const std::string& fileName, std::string& errorOut) : name(fileName), error(errorOut) {}

  const std::string& name;
  std::string& error;
  SyncTables tables;
  // Line numbers start at 1, which frees 0 to mean that a section has not been seen.
  int sectionLine[SECTION_COUNT] = {};  // where each section began; 0: not yet
  int partCount = 0;
  int partLine[PART_COUNT] = {};        // where each part start time was written
  int section = -1;                     // the section the times go to; -1: before the first

  // Fail always returns false, so a caller can return its result directly; the message has the
  // form "name:line: what".
  bool Fail(int line, const std::string& what) {
    error = name + ":" + std::to_string(line) + ": " + what;
    return false;
  }

  bool StartSection(int line, std::string_view word, const std::vector<std::string_view>& words, size_t& next) {
    int index = -1;
    if (word == "parts") {
      index = PARTS_SECTION;
    } else if (word == "track") {
      if (next >= words.size()) return Fail(line, "'track' needs its number, 1 to 4");
      std::string_view number = words[next++];
      // The number must be one digit from 1 to CUE_TRACK_COUNT, so "01" and "5" are refused; the
      // digit minus '0' is the section index.
      if (number.size() != 1 || number[0] < '1' || number[0] > '0' + CUE_TRACK_COUNT) {
        return Fail(line, Quote("track " + std::string(number)) + ": the tracks are 1 to 4");
      }
      index = number[0] - '0';
    } else {
      return Fail(line, "unknown section " + Quote(word) + ": the sections are 'parts' and 'track 1' to 'track 4'");
    }
    // A second section of the same name is refused and points to the first, so one track's cues
    // can never be split over two sections.
    if (sectionLine[index] != 0) {
      const std::string title = index == PARTS_SECTION ? "parts" : "track " + std::to_string(index);
      return Fail(line, "a second '" + title + "' section (the first is on line " +
                            std::to_string(sectionLine[index]) + ")");
    }
    sectionLine[index] = line;
    section = index;
    return true;
  }

  bool AddTime(int line, std::string_view word) {
    float value = 0.0f;
    // A word is parsed before its section is checked, so a bad word before any section is reported
    // as a bad time.
    if (!ParseTime(word, value)) {
      if (!word.empty() && word[0] == '-') return Fail(line, Quote(word) + ": times are not negative");
      return Fail(line, Quote(word) + " is not a time in seconds");
    }
    if (section < 0) return Fail(line, "a time before the first section ('parts' or 'track N')");
    if (section == PARTS_SECTION) {
      if (partCount == PART_COUNT) return Fail(line, "more than 7 part start times");
      partLine[partCount] = line;
      tables.partStartTimes[partCount++] = value;
      return true;
    }
    std::vector<float>& track = tables.cueTimes[section - 1];
    if (track.size() == size_t(MAX_TRACK_CUES)) {
      return Fail(line, "track " + std::to_string(section) + " holds more than " + std::to_string(MAX_TRACK_CUES) +
                            " cues");
    }
    track.push_back(value);
    return true;
  }

  bool ParseLine(int line, std::string_view text) {
    // The length is checked before the comment is cut off, so a long comment counts too.
    if (text.size() > size_t(SYNC_LINE_MAX_LENGTH)) {
      return Fail(line, "longer than " + std::to_string(SYNC_LINE_MAX_LENGTH) + " characters");
    }
    const size_t hash = text.find('#');
    if (hash != std::string_view::npos) text = text.substr(0, hash);
    for (char c : text) {
      const unsigned char byte = static_cast<unsigned char>(c);
      // Tab is allowed as a separator. The check runs after the comment is cut off, so control
      // bytes after '#' are accepted; the CR of a CRLF ending was already removed by LoadSyncFile.
      if ((byte < 0x20 && c != '\t') || byte == 0x7f) {
        char what[48];
        std::snprintf(what, sizeof what, "a control character (byte 0x%02x)", byte);
        return Fail(line, what);
      }
    }
    std::vector<std::string_view> words;
    for (size_t at = 0; at < text.size();) {
      if (text[at] == ' ' || text[at] == '\t') {
        ++at;
        continue;
      }
      size_t end = at;
      while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
      words.push_back(text.substr(at, end - at));
      at = end;
    }
    size_t next = 0;
    if (!words.empty()) {
      // A first word that begins with a letter opens a section, and the rest of the line becomes
      // times in it. For example, "track 2 1.5 3" opens track 2 and adds 1.5 and 3, while a line
      // that begins with a digit adds to the current section.
      const char first = words[0][0];
      if ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')) {
        next = 1;
        if (!StartSection(line, words[0], words, next)) return false;
      }
    }
    for (; next < words.size(); ++next) {
      if (!AddTime(line, words[next])) return false;
    }
    return true;
  }

  // The schedule needs all seven start times, part 1 from the first frame and each part after the
  // one before it, and every part starting within the show.
  bool CheckParts() {
    // This error names no line, because there is no section to point to.
    if (sectionLine[PARTS_SECTION] == 0) {
      error = name + ": no 'parts' section (the seven part start times)";
      return false;
    }
    if (partCount < PART_COUNT) {
      // The error points at the last part time written or, when there was none, at the 'parts'
      // line.
      return Fail(partCount > 0 ? partLine[partCount - 1] : sectionLine[PARTS_SECTION],
                  "'parts' gives " + std::to_string(partCount) + " start time(s), the show has 7 parts");
    }
    const float* starts = tables.partStartTimes;
    if (starts[0] != 0.0f) {
      return Fail(partLine[0],
                  "the first start time is " + FormatTime(starts[0]) + ": the show's first part begins at 0");
    }
    for (int k = 1; k < PART_COUNT; ++k) {
      const std::string start = "start time " + std::to_string(k + 1) + " (" + FormatTime(starts[k]) + ")";
      // Start times must rise strictly: "0 10 10 ..." fails at start time 3.
      if (starts[k] <= starts[k - 1]) {
        return Fail(partLine[k],
                    start + " is not after start time " + std::to_string(k) + " (" + FormatTime(starts[k - 1]) + ")");
      }
      // Only the parts after the first are checked against the end, since the first was already
      // required to be 0.
      if (starts[k] >= SHOW_LENGTH) return Fail(partLine[k], start + " is not before the show's end (120)");
    }
    for (int t = 1; t <= CUE_TRACK_COUNT; ++t) {
      // Every track must have its section, even an empty one, and WriteSyncText always writes all
      // four.
      if (sectionLine[t] == 0) {
        error = name + ": no 'track " + std::to_string(t) + "' section (a track without cues is its line alone)";
        return false;
      }
    }
    return true;
  }
};

// Which parts react to a track (0 to 3), from the show's own dispatch table: "parts 1, 2 and 5 react".
std::string ReactingParts(int track) {
  std::vector<int> parts;
  for (int p = 0; p < PART_COUNT; ++p) {
    // A part reacts when its dispatch entry has a cue handler for the track; for parts 1, 2 and 5
    // the text reads "parts 1, 2 and 5 react to it".
    if (partDispatch.parts[p].cue[track] != nullptr) parts.push_back(p + 1);
  }
  if (parts.empty()) return "no part reacts to it";
  if (parts.size() == 1) return "part " + std::to_string(parts[0]) + " reacts to it";
  std::string list = "parts " + std::to_string(parts[0]);
  for (size_t i = 1; i < parts.size(); ++i) {
    list += (i + 1 == parts.size() ? " and " : ", ") + std::to_string(parts[i]);
  }
  return list + " react to it";
}

}  // namespace

bool LoadSyncFile(std::span<const uint8_t> bytes, const std::string& name, SyncTables& out, std::string& error) {
  if (bytes.size() > size_t(SYNC_FILE_MAX_SIZE)) {
    // Shifting by 20 turns the byte limit into MiB: 1 << 20 gives 1.
    error = name + ": larger than " + std::to_string(SYNC_FILE_MAX_SIZE >> 20) + " MiB";
    return false;
  }
  Parser parser{name, error};
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  int line = 0;
  // Editors on some systems begin a UTF-8 text with a byte-order mark; it is no part of the text.
  constexpr std::string_view BYTE_ORDER_MARK = "\xef\xbb\xbf";
  // The byte-order mark is skipped only at the very start of the text.
  for (size_t at = text.substr(0, 3) == BYTE_ORDER_MARK ? 3 : 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view content = text.substr(at, end - at);
    // CRLF endings are accepted by dropping the CR; a CR anywhere else fails the control-byte
    // check.
    if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
    // Lines are numbered from 1, counting blank and comment lines; the first error stops the load.
    // A final '\n' ends the loop without adding an empty line.
    if (!parser.ParseLine(++line, content)) return false;
    at = end + 1;
  }
  if (!parser.CheckParts()) return false;
  out = std::move(parser.tables);
  return true;
}

std::vector<std::string> SyncWarnings(const SyncTables& tables) {
  std::vector<std::string> warnings;
  for (int t = 0; t < CUE_TRACK_COUNT; ++t) {
    int late = 0;
    float first = 0.0f;
    for (float time : tables.cueTimes[t]) {
      // late++ == 0 keeps the first late cue in file order, not the smallest; a cue at exactly
      // SHOW_LENGTH is not counted as late.
      if (time > SHOW_LENGTH && late++ == 0) first = time;
    }
    if (late > 0) {
      warnings.push_back("track " + std::to_string(t + 1) + ": " + std::to_string(late) + " cue(s) after the show's end (" +
                         FormatTime(SHOW_LENGTH) + " s) never fire, the first at " + FormatTime(first));
    }
  }
  return warnings;
}

std::string WriteSyncText(const SyncTables& tables) {
  std::string text =
      "# qvdemo sync: when each part begins and when the four cue tracks fire, in seconds of show time.\n"
      "# '#' begins a comment. 'parts' is followed by the seven part start times: part 1 at 0, each\n"
      "# part after the one before, all before the show's end at 120. 'track N' (1 to 4) is followed by\n"
      "# its cue times, any number to a line. A track's cues fire in the order written, at most one a\n"
      "# frame: a time earlier than the one before it fires on the next frame.\n"
      "\n"
      "parts";
  for (float start : tables.partStartTimes) {
    text += ' ';
    text += FormatTime(start);
  }
  text += '\n';
  for (int t = 0; t < CUE_TRACK_COUNT; ++t) {
    const std::string track = std::to_string(t + 1);
    text += "\n# Track ";
    text += track;
    text += ", ";
    text += std::to_string(tables.cueTimes[t].size());
    text += " cues: ";
    text += ReactingParts(t);
    text += "; a cue while another part runs passes unseen.\ntrack ";
    text += track;
    text += '\n';
    const std::vector<float>& cues = tables.cueTimes[t];
    for (size_t i = 0; i < cues.size(); ++i) {
      text += FormatTime(cues[i]);
      // Ten times go on a line, with a newline after each tenth and after the last; a track with
      // no cues is written as its "track N" line alone.
      text += (i % 10 == 9 || i + 1 == cues.size()) ? "\n" : " ";
    }
  }
  return text;
}

bool WriteTextFile(const std::string& path, const std::string& text, bool replace, std::string& error) {
  struct stat info {};
  // lstat counts a symbolic link at path as an existing file without following it.
  if (!replace && lstat(path.c_str(), &info) == 0) {
    error = path + " already exists; it is left as it is";
    return false;
  }
  return ReplaceFileWith(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error);
}

bool ReadShowSync(SyncTables& out, std::string& error, bool* found) {
  if (found != nullptr) *found = false;
  // A return of 0 from Has means no sync file: the built-in tables are used, the call succeeds,
  // and found stays false.
  if (dataArchive.Has(SYNC_FILE_NAME) == 0) {
    out = BuiltInSync();
    return true;
  }
  if (found != nullptr) *found = true;
  MemChunk chunk = dataArchive.Read(SYNC_FILE_NAME);
  // A file that is present but cannot be read is an error, unlike one that is absent.
  if (chunk.data == nullptr) {
    error = std::string(SYNC_FILE_NAME) + ": could not be read";
    return false;
  }
  return LoadSyncFile({chunk.data.get(), size_t(chunk.size)}, SYNC_FILE_NAME, out, error);
}
