// Readers of the content pack's archive, LWO2, motion and scene files for the content tests.
#include "tests/content/content_archive.h"

#include <expat.h>
#include <unzip.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace content_test {

std::string BuiltArchivePath() { return std::string(QV_BINARY_DIR) + "/do0z.avi"; }
std::string GeneratorPath() { return std::string(QV_BINARY_DIR) + "/qvcontent"; }

// Opens the zip and copies each member into the map under its stored name; an unopenable archive
// gives an empty map, and the first member whose info, open or full read fails ends the walk,
// keeping only the members before it.
std::map<std::string, std::vector<uint8_t>> ReadArchive(const std::string& path) {
  std::map<std::string, std::vector<uint8_t>> members;
  unzFile zip = unzOpen(path.c_str());
  if (!zip) return members;
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    char name[256];
    unz_file_info info;
    if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    std::vector<uint8_t> bytes(info.uncompressed_size);
    if (unzOpenCurrentFile(zip) != UNZ_OK) break;
    // A zero-length member is never read, so got stays 0 and still matches its size of 0.
    const int got = bytes.empty() ? 0 : unzReadCurrentFile(zip, bytes.data(), unsigned(bytes.size()));
    unzCloseCurrentFile(zip);
    if (got != int(bytes.size())) break;
    members[name] = std::move(bytes);
  }
  unzClose(zip);
  return members;
}

// Read once, on first call; every later call returns the same map, which stays empty for the whole
// run if the archive could not be opened.
const std::map<std::string, std::vector<uint8_t>>& Pack() {
  static const auto pack = ReadArchive(BuiltArchivePath());
  return pack;
}

const std::vector<std::string>& FilesNamedByParts() {
  static const std::vector<std::string> files{
      // opening
      "cumball.xml", "nebula2_3.png", "bk2.png", "madeby.png", "trobb.png",
      // morph
      "bk.png", "morph.xml", "grumlefant.png",
      // twirl
      "bk4.png", "twirl1.xml", "bk5.png",
      // spline
      "bk9.png", "spline.xml", "envmap02.png", "tobrim.png",
      // ball
      "bk6.png", "ball.xml", "texture2.png", "greets.png",
      // particles
      "bk7.png", "org.xml", "envmap04.png", "partikkel.png",
      // end picture and music
      "chopped.png", "qv2.ogg"};
  return files;
}

// Most significant byte first: bytes 00 00 01 02 give 258.
uint32_t BigU32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t BigU16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
// The bits are copied rather than cast, so the float has exactly the stored IEEE pattern.
float BigF32(const uint8_t* p) {
  const uint32_t u = BigU32(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
uint32_t LittleU32(const uint8_t* p) {
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
float LittleF32(const uint8_t* p) {
  const uint32_t u = LittleU32(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

namespace {
// Stops at a NUL or at available bytes, so an unterminated string takes the whole remaining span.
std::string StringAt(const uint8_t* p, size_t available) {
  size_t n = 0;
  while (n < available && p[n]) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Offset of the first occurrence of a four-byte id in data, or -1.
long Find4(const uint8_t* data, size_t size, const char* id) {
  for (size_t i = 0; i + 4 <= size; ++i) {
    if (std::memcmp(data + i, id, 4) == 0) return long(i);
  }
  return -1;
}
}  // namespace

LwoRead ReadLwo(const std::vector<uint8_t>& file) {
  LwoRead r;
  if (file.size() < 12 || std::memcmp(file.data(), "FORM", 4) != 0 || std::memcmp(file.data() + 8, "LWO2", 4) != 0) {
    return r;
  }
  // The FORM length counts only the bytes after its 8-byte header, so a 20-byte file must carry 12
  // here; any trailing or missing bytes reject the whole file.
  const size_t formEnd = 8 + BigU32(file.data() + 4);
  if (formEnd != file.size()) return r;
  r.formOk = true;
  bool surfaceSeen = false, clipSeen = false;
  // The show's walker: sub-chunks from offset 12, each next one 8 + length further on.
  for (size_t at = 12; at + 8 <= formEnd;) {
    const uint8_t* id = file.data() + at;
    const size_t length = BigU32(id + 4);
    const uint8_t* data = id + 8;
    // A chunk that runs past the form clears formOk and stops the walk; fields gathered from
    // earlier chunks stay in r.
    if (at + 8 + length > formEnd) {
      r.formOk = false;
      break;
    }
    if (!std::memcmp(id, "PNTS", 4)) {
      // Each 4 bytes become one float, appended flat with no grouping into points.
      for (size_t i = 0; i + 4 <= length; i += 4) r.points.push_back(BigF32(data + i));
    } else if (!std::memcmp(id, "POLS", 4) && !std::memcmp(data, "FACE", 4)) {
      r.polygonChunk.assign(data, data + length);
      // Polygons start after the 4-byte FACE type: a 16-bit vertex count, then that many 16-bit
      // indices, so a triangle takes 8 bytes.
      for (size_t i = 4; i + 2 <= length;) {
        const int count = BigU16(data + i);
        if (count != 3) r.onlyTriangles = false;
        for (int k = 0; k < count; ++k) r.triangles.push_back(BigU16(data + i + 2 + 2 * k));
        i += 2 + 2 * size_t(count);
      }
    } else if (!std::memcmp(id, "VMAP", 4) && !std::memcmp(data, "TXUV", 4)) {
      // The name follows the 4-byte map type and its 2-byte dimension.
      r.uvMapNames.push_back(StringAt(data + 6, length - 6));
    } else if (!std::memcmp(id, "TAGS", 4)) {
      for (size_t i = 0; i < length;) {
        const std::string tag = StringAt(data + i, length - i);
        r.tags.push_back(tag);
        // Each tag is padded with its NUL to an even length: "abc" advances 4 bytes and "ab" also
        // 4.
        i += (tag.size() + 2) & ~size_t(1);
      }
    } else if (!std::memcmp(id, "SURF", 4) && !surfaceSeen) {
      surfaceSeen = true;
      const long vmap = Find4(data, length, "VMAP"), imag = Find4(data, length, "IMAG");
      // The 6 skips the sub-chunk id and its 2-byte length.
      if (vmap >= 0) r.surfaceUvMap = StringAt(data + vmap + 6, length - size_t(vmap) - 6);
      if (imag >= 0) r.surfaceImageIndex = BigU16(data + imag + 6);
    } else if (!std::memcmp(id, "CLIP", 4) && !clipSeen) {
      clipSeen = true;
      // Only the low 16 bits of the 4-byte clip index are kept; the path starts after that index
      // and a 6-byte sub-chunk header.
      r.clipIndex = int(BigU32(data) & 0xFFFF);
      r.clipPath = StringAt(data + 10, length - 10);
    }
    at += 8 + length;
  }
  return r;
}

MotionRead ReadMotion(const std::vector<uint8_t>& file) {
  MotionRead m;
  // A 16-byte header with version byte 2 at offset 4 and the record count at offset 8 is required.
  if (file.size() < 16 || std::memcmp(file.data(), "QMOT", 4) != 0 || file[4] != 2) return m;
  const uint32_t count = LittleU32(file.data() + 8);
  // The size must match exactly: two records need 16 + 2 * 92 = 200 bytes.
  if (file.size() != 16 + size_t(count) * 92) return m;
  for (uint32_t k = 0; k < count; ++k) {
    // Only the first 40 bytes of each 92-byte record are read.
    const uint8_t* p = file.data() + 16 + size_t(k) * 92;
    MotionRecord r{};
    r.frame = int32_t(LittleU32(p));
    for (int c = 0; c < 3; ++c) {
      r.position[c] = LittleF32(p + 4 + 4 * c);
      r.rotation[c] = LittleF32(p + 16 + 4 * c);
      r.scale[c] = LittleF32(p + 28 + 4 * c);
    }
    m.records.push_back(r);
  }
  m.ok = true;
  return m;
}

// Linear search; with duplicate keys the first one wins.
const std::string* XmlElement::Find(const std::string& key) const {
  for (const auto& [k, v] : attributes) {
    if (k == key) return &v;
  }
  return nullptr;
}

namespace {
struct ParseState {
  std::vector<XmlElement> elements;
  // Number of currently open elements, so the root element is recorded at depth 0.
  int depth = 0;
};
void OnStart(void* user, const XML_Char* name, const XML_Char** attributes) {
  auto* state = static_cast<ParseState*>(user);
  XmlElement e;
  e.name = name;
  e.depth = state->depth++;
  // Expat passes a null-terminated list of name, value pairs.
  for (int i = 0; attributes[i]; i += 2) e.attributes.emplace_back(attributes[i], attributes[i + 1]);
  state->elements.push_back(std::move(e));
}
void OnEnd(void* user, const XML_Char*) { --static_cast<ParseState*>(user)->depth; }
}  // namespace

std::vector<XmlElement> ParseScene(const std::vector<uint8_t>& file, std::string& error) {
  ParseState state;
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(parser, OnStart, OnEnd);
  std::string joined;
  size_t lineStart = 0;
  for (size_t i = 0; i < file.size(); ++i) {
    if (file[i] == '\n') {
      // The loader drops the line feed and the byte before it.
      const size_t end = i > lineStart ? i - 1 : i;
      joined.append(reinterpret_cast<const char*>(file.data()) + lineStart, end - lineStart);
      lineStart = i + 1;
    }
  }
  // The text is parsed in one final call; on an error, elements seen before it are still returned,
  // and error is left untouched on success.
  if (XML_Parse(parser, joined.data(), int(joined.size()), 1) == XML_STATUS_ERROR) {
    error = XML_ErrorString(XML_GetErrorCode(parser));
  }
  XML_ParserFree(parser);
  return state.elements;
}

// Non-numeric text reads as 0 and trailing text is ignored.
long IntegerReading(const std::string& value) { return std::strtol(value.c_str(), nullptr, 10); }
// An empty value gives -1.0, distinct from text that strtod reads as 0.
double FloatReading(const std::string& value) { return value.empty() ? -1.0 : std::strtod(value.c_str(), nullptr); }

namespace {
// The renderer's row-major matrices with points as row vectors, built as its modelview calls do.
using Matrix = double[16];
constexpr double DEG_TO_RAD = 3.14 / 180.0;
void Identity(Matrix m) {
  // Indices 0, 5, 10 and 15 are the diagonal.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1 : 0;
}
// Computes a = a * b through a temporary so entries of a are not overwritten while still being
// read.
void Multiply(Matrix a, const Matrix b) {
  Matrix t;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      t[4 * r + c] = 0;
      for (int k = 0; k < 4; ++k) t[4 * r + c] += a[4 * r + k] * b[4 * k + c];
    }
  }
  std::memcpy(a, t, sizeof t);
}
void Translate(Matrix m, double x, double y, double z) {
  Matrix t;
  Identity(t);
  // With row vectors the translation sits in the last row; y and z are negated as the renderer's
  // calls do.
  t[12] = x;
  t[13] = -y;
  t[14] = -z;
  Multiply(m, t);
}
void Rotate(Matrix m, double ax, double ay, double az) {
  Matrix rz{}, ry{}, rx{};
  // The z and y angles are negated and x is not.
  const double gz = -(az * DEG_TO_RAD), gy = -(ay * DEG_TO_RAD), gx = ax * DEG_TO_RAD;
  rz[0] = std::cos(gz), rz[1] = std::sin(gz), rz[4] = -std::sin(gz), rz[5] = std::cos(gz), rz[10] = 1, rz[15] = 1;
  ry[0] = std::cos(gy), ry[2] = -std::sin(gy), ry[5] = 1, ry[8] = std::sin(gy), ry[10] = std::cos(gy), ry[15] = 1;
  rx[0] = 1, rx[5] = std::cos(gx), rx[6] = std::sin(gx), rx[9] = -std::sin(gx), rx[10] = std::cos(gx), rx[15] = 1;
  // Points pass through the earlier m, then z, y and x rotations in that order.
  Multiply(m, rz);
  Multiply(m, ry);
  Multiply(m, rx);
}
}  // namespace

// Applies the point, the negated eye and the camera rotation as a modelview would, then reads the
// origin's transformed position from the translation row.
Projected ProjectThroughCamera(const float eye[3], const float rotation[3], const double point[3]) {
  Matrix m;
  Identity(m);
  Translate(m, point[0], point[1], point[2]);
  Translate(m, -eye[0], -eye[1], -eye[2]);
  Rotate(m, -rotation[0], -rotation[1], -rotation[2]);
  const double x = m[12], y = m[13], z = m[14];
  // A point at or behind the eye plane gets screen position 0, 0 with its depth kept.
  if (z <= 0) return {0, 0, z};
  // For x = 1, y = 1, z = 2 the result is 256 + 128 = 384 and 128 + 128 = 256.
  return {256.0 + x * 256.0 / z, 128.0 + y * 256.0 / z, z};
}

}  // namespace content_test
