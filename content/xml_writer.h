// Scene files as the show reads them: CR LF lines, short lines, tags folded over lines.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "content/motion_writer.h"

using XmlAttributes = std::vector<std::pair<std::string, std::string>>;

// The scene loader reads lines of at most 1022 characters before CR LF.
constexpr int XML_MAX_LINE = 1022;

// Builds an XML document line by line. A tag whose attributes do not fit in `foldWidth`
// characters is folded: its continuation lines start with blanks, so the attributes stay
// separated when the loader joins the lines with nothing between them.
class XmlWriter {
 public:
  explicit XmlWriter(int foldWidth = 100) : foldWidth_(foldWidth) {}

  void Comment(const std::string& text);
  void Open(const std::string& name, const XmlAttributes& attributes = {});
  void Empty(const std::string& name, const XmlAttributes& attributes = {});
  void Close(const std::string& name);
  // The document with CR LF after every line.
  std::vector<uint8_t> Bytes() const;

 private:
  void Tag(const std::string& name, const XmlAttributes& attributes, bool empty);
  std::vector<std::string> lines_;
  int depth_ = 0;
  int foldWidth_;
};

// A number as the loader's 20-byte attribute buffer takes it; a value that would read as exactly
// -1 (the loader's "absent") is moved a hair away.
std::string XmlNumber(double value);

// The `time` attribute (seconds) for a key frame: a quarter frame later, so the loader's truncation
// of time x 30 lands on the frame whatever the decimal rounding.
std::string XmlKeyTime(int frame);

// Attributes of one inline key: position, rotation and scale of `key`, the curve for all three
// channels, and its tension, continuity and bias.
XmlAttributes XmlKey(const MotionKey& key, int curve, bool withScale = false);
