// The line-oriented XML writer of the scene files.
#include "content/xml_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Written at the current depth as a single line that is never folded, so a long comment can pass
// XML_MAX_LINE and stop Bytes.
void XmlWriter::Comment(const std::string& text) {
  lines_.push_back(std::string(size_t(depth_) * 2, ' ') + "<!-- " + text + " -->");
}

// The tag is written at the current depth before deepening, so children indent two more blanks;
// every Open needs a Close, which is not checked against the name.
void XmlWriter::Open(const std::string& name, const XmlAttributes& attributes) {
  Tag(name, attributes, false);
  ++depth_;
}

void XmlWriter::Empty(const std::string& name, const XmlAttributes& attributes) { Tag(name, attributes, true); }

void XmlWriter::Close(const std::string& name) {
  // Decremented before writing so the closing tag lines up with its opening tag.
  --depth_;
  lines_.push_back(std::string(size_t(depth_) * 2, ' ') + "</" + name + ">");
}

void XmlWriter::Tag(const std::string& name, const XmlAttributes& attributes, bool empty) {
  const std::string indent(size_t(depth_) * 2, ' ');
  std::string line = indent + "<" + name;
  for (const auto& [key, value] : attributes) {
    const std::string attribute = key + "=\"" + value + "\"";
    // Example with foldWidth 100 and depth 2: "    <key" is 8 characters, and a 95-character
    // attribute makes 8 + 1 + 95 = 104, so "    <key" is emitted alone and the attribute starts a
    // continuation line indented four more blanks. An attribute longer than the width is never
    // split.
    if (line.size() + 1 + attribute.size() > size_t(foldWidth_)) {
      lines_.push_back(line);
      line = indent + "    " + attribute;
    } else {
      line += " " + attribute;
    }
  }
  // The closing ">" or "/>" is appended even when it takes the last line past foldWidth.
  line += empty ? "/>" : ">";
  lines_.push_back(line);
}

std::vector<uint8_t> XmlWriter::Bytes() const {
  std::vector<uint8_t> out;
  for (const std::string& line : lines_) {
    // The limit is checked here, not in Tag, and the process exits with status 1 rather than emit
    // a document the loader would cut.
    if (line.size() > size_t(XML_MAX_LINE)) {
      std::fprintf(stderr, "qvcontent: scene line too long: %.40s...\n", line.c_str());
      std::exit(1);
    }
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\r');
    out.push_back('\n');
  }
  return out;
}

std::string XmlNumber(double value) {
  if (std::fabs(value + 1.0) < 5e-5) value = -1.0001;
  // Without this, -0.000001 would print "-0.00000" and be trimmed to "-0".
  if (std::fabs(value) < 5e-5) value = 0.0;
  char text[32];
  // The loader tests presence with an integer reading, and -1 means absent: a value between -2
  // and -1 is written as a scaled mantissa ("-0.15e1") whose integer reading is 0.
  const bool mantissa = value <= -1.0 && value > -2.0;
  // The mantissa path keeps one decimal fewer: -1.234567 becomes -0.12346, read back as -1.2346.
  std::snprintf(text, sizeof text, "%.5f", mantissa ? value / 10.0 : value);
  // Trailing zeros say nothing; dropping them keeps the lines short.
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return mantissa ? s + "e1" : s;
}

// Frame 3 gives 3.25 / 30, written "0.10833", which times 30 is 3.2499 and truncates to 3.
std::string XmlKeyTime(int frame) { return XmlNumber((frame + 0.25) / 30.0); }

// Position and rotation always come first and the curve always comes last. Scale is added only on
// request, and tension, continuity and bias only when they are exactly nonzero.
XmlAttributes XmlKey(const MotionKey& key, int curve, bool withScale) {
  XmlAttributes a{{"time", XmlKeyTime(key.frame)},
                  {"pos_x", XmlNumber(key.position.x)},
                  {"pos_y", XmlNumber(key.position.y)},
                  {"pos_z", XmlNumber(key.position.z)},
                  {"rot_x", XmlNumber(key.rotation.x)},
                  {"rot_y", XmlNumber(key.rotation.y)},
                  {"rot_z", XmlNumber(key.rotation.z)}};
  if (withScale) {
    a.push_back({"scale_x", XmlNumber(key.scale.x)});
    a.push_back({"scale_y", XmlNumber(key.scale.y)});
    a.push_back({"scale_z", XmlNumber(key.scale.z)});
  }
  a.push_back({"curve", std::to_string(curve)});
  if (key.tension != 0) a.push_back({"tension", XmlNumber(key.tension)});
  if (key.continuity != 0) a.push_back({"continuity", XmlNumber(key.continuity)});
  if (key.bias != 0) a.push_back({"bias", XmlNumber(key.bias)});
  return a;
}
