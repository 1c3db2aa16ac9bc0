// Test helpers for the content pack: the generated archive, its members, and readers of the
// pack's formats written independently of the generator.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace content_test {

// The archive the default build generated (qvcontent runs as part of it).
std::string BuiltArchivePath();
// The generator program built beside the tests.
std::string GeneratorPath();

// Every member of a zip archive by name; empty when it cannot be opened.
std::map<std::string, std::vector<uint8_t>> ReadArchive(const std::string& path);
// The built archive, read once per process.
const std::map<std::string, std::vector<uint8_t>>& Pack();

// Files each part of the show reads by name (scenes, textures, backgrounds, overlays, music).
const std::vector<std::string>& FilesNamedByParts();

// Big-endian and little-endian readers.
uint32_t BigU32(const uint8_t* p);
uint16_t BigU16(const uint8_t* p);
float BigF32(const uint8_t* p);
uint32_t LittleU32(const uint8_t* p);
float LittleF32(const uint8_t* p);

// An LWO2 file as the show's loader walks it (one layer, triangles, the first SURF and CLIP).
struct LwoRead {
  bool formOk = false;
  std::vector<float> points;  // x, y, z as stored (y up)
  std::vector<int> triangles; // three indices each
  bool onlyTriangles = true;
  std::vector<std::string> uvMapNames;
  std::vector<std::string> tags;
  std::string surfaceUvMap;   // the string 6 bytes after the first "VMAP" in SURF
  int surfaceImageIndex = -1; // the 2-byte value 6 bytes after the first "IMAG" in SURF
  int clipIndex = -1;
  std::string clipPath;       // the string 10 bytes into CLIP
  std::vector<uint8_t> polygonChunk;
};
LwoRead ReadLwo(const std::vector<uint8_t>& file);

// A key frame of a motion file.
struct MotionRecord {
  int frame;
  float position[3], rotation[3], scale[3];
};
// The records of a QMOT file; `ok` false when the header or size is wrong.
struct MotionRead {
  bool ok = false;
  std::vector<MotionRecord> records;
};
MotionRead ReadMotion(const std::vector<uint8_t>& file);

// One XML element of a scene file, with its attributes in file order.
struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  int depth = 0;
  const std::string* Find(const std::string& key) const;
};
// Parses the scene the way the loader feeds it: lines cut at CR LF and joined with nothing
// between. `error` receives expat's message when the text is not well-formed.
std::vector<XmlElement> ParseScene(const std::vector<uint8_t>& file, std::string& error);

// The loader's readings of an attribute value: the C library's integer and float conversions.
long IntegerReading(const std::string& value);
double FloatReading(const std::string& value);

// Where a world point lands for a camera at `eye` with rotation `rotation` (degrees of the
// renderer's 3.14/180 unit), by the drawer's transform order; x, y in pixels, z the depth.
struct Projected {
  double x, y, z;
};
Projected ProjectThroughCamera(const float eye[3], const float rotation[3], const double point[3]);

}  // namespace content_test
