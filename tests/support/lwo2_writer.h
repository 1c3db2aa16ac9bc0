// A small LWO2 writer that builds object files in memory for the tests, and two objects made with it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

inline void PutBe16(Bytes& out, uint32_t value) {
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}

inline void PutBe32(Bytes& out, uint32_t value) {
  PutBe16(out, value >> 16);
  PutBe16(out, value & 0xFFFF);
}

inline void PutFloat(Bytes& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutBe32(out, bits);
}

inline void PutId(Bytes& out, const char* id) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(id[i]));
}

inline void PutBytes(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// Zero-terminated, with one more zero when needed to make the length even.
inline void PutString(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
  if ((text.size() + 1) % 2 != 0) out.push_back(0);
}

// A chunk: identifier, 4-byte length, data.
inline Bytes Chunk(const char* id, const Bytes& data) {
  Bytes out;
  PutId(out, id);
  PutBe32(out, uint32_t(data.size()));
  PutBytes(out, data);
  return out;
}

// A sub-chunk of SURF or CLIP: identifier, 2-byte length, data.
inline Bytes SubChunk(const char* id, const Bytes& data) {
  Bytes out;
  PutId(out, id);
  PutBe16(out, uint32_t(data.size()));
  PutBytes(out, data);
  return out;
}

inline Bytes Form(const std::vector<Bytes>& chunks, const char* type = "LWO2") {
  Bytes data;
  PutId(data, type);
  for (const Bytes& chunk : chunks) PutBytes(data, chunk);
  return Chunk("FORM", data);
}

struct Point {
  float x = 0, y = 0, z = 0;
};

struct UvEntry {
  int vertex = 0;
  float u = 0, v = 0;  // as stored in the file (v up)
};

inline Bytes LayerChunk(int number) {
  Bytes data;
  PutBe16(data, uint32_t(number));
  PutBe16(data, 0);                                  // flags
  for (int i = 0; i < 3; ++i) PutFloat(data, 0.0f);  // pivot
  PutString(data, "");
  return Chunk("LAYR", data);
}

inline Bytes PointsChunk(const std::vector<Point>& points) {
  Bytes data;
  for (const Point& p : points) {
    PutFloat(data, p.x);
    PutFloat(data, p.y);
    PutFloat(data, p.z);
  }
  return Chunk("PNTS", data);
}

// Polygons of any corner count, of the given type.
inline Bytes PolygonsChunk(const std::vector<std::vector<int>>& polygons,
                           const char* type = "FACE") {
  Bytes data;
  PutId(data, type);
  for (const std::vector<int>& polygon : polygons) {
    PutBe16(data, uint32_t(polygon.size()));
    for (int index : polygon) PutBe16(data, uint32_t(index));
  }
  return Chunk("POLS", data);
}

inline Bytes TagsChunk(const std::vector<std::string>& tags) {
  Bytes data;
  for (const std::string& tag : tags) PutString(data, tag);
  return Chunk("TAGS", data);
}

// Entry k tags polygon k with tags[k].
inline Bytes PolygonTagsChunk(const std::vector<int>& tags, const char* type = "SURF") {
  Bytes data;
  PutId(data, type);
  for (size_t k = 0; k < tags.size(); ++k) {
    PutBe16(data, uint32_t(k));
    PutBe16(data, uint32_t(tags[k]));
  }
  return Chunk("PTAG", data);
}

inline Bytes UvMapChunk(const std::string& name, const std::vector<UvEntry>& entries) {
  Bytes data;
  PutId(data, "TXUV");
  PutBe16(data, 2);
  PutString(data, name);
  for (const UvEntry& entry : entries) {
    PutBe16(data, uint32_t(entry.vertex));
    PutFloat(data, entry.u);
    PutFloat(data, entry.v);
  }
  return Chunk("VMAP", data);
}

// A weight map: a 2-byte vertex and one float per entry.
inline Bytes WeightMapChunk(const std::string& name,
                            const std::vector<std::pair<int, float>>& entries) {
  Bytes data;
  PutId(data, "WGHT");
  PutBe16(data, 1);
  PutString(data, name);
  for (const auto& [vertex, weight] : entries) {
    PutBe16(data, uint32_t(vertex));
    PutFloat(data, weight);
  }
  return Chunk("VMAP", data);
}

// A surface with a colour and, when it has an image or a UV map, one image-map texture block
// laid out as modellers write it.
inline Bytes SurfaceChunk(const std::string& name, const std::string& uvMap = "",
                          int imageIndex = 0) {
  Bytes data;
  PutString(data, name);
  PutString(data, "");  // source surface
  Bytes colour;
  for (int i = 0; i < 3; ++i) PutFloat(colour, 0.8f);
  PutBe16(colour, 0);  // envelope
  PutBytes(data, SubChunk("COLR", colour));
  if (imageIndex != 0 || !uvMap.empty()) {
    Bytes header;
    PutString(header, "\x80");  // ordinal
    Bytes channel;
    PutId(channel, "COLR");
    PutBytes(header, SubChunk("CHAN", channel));
    Bytes enable;
    PutBe16(enable, 1);
    PutBytes(header, SubChunk("ENAB", enable));
    Bytes block = SubChunk("IMAP", header);
    Bytes projection;
    PutBe16(projection, 5);  // UV
    PutBytes(block, SubChunk("PROJ", projection));
    Bytes axis;
    PutBe16(axis, 2);
    PutBytes(block, SubChunk("AXIS", axis));
    Bytes image;
    PutBe16(image, uint32_t(imageIndex));
    PutBytes(block, SubChunk("IMAG", image));
    Bytes wrap;
    PutBe16(wrap, 1);
    PutBe16(wrap, 1);
    PutBytes(block, SubChunk("WRAP", wrap));
    Bytes map;
    PutString(map, uvMap);
    PutBytes(block, SubChunk("VMAP", map));
    PutBytes(data, SubChunk("BLOK", block));
  }
  return Chunk("SURF", data);
}

// A still-image clip.
inline Bytes ClipChunk(int index, const std::string& path) {
  Bytes data;
  PutBe32(data, uint32_t(index));
  Bytes name;
  PutString(name, path);
  PutBytes(data, SubChunk("STIL", name));
  return Chunk("CLIP", data);
}

// Collects chunks in the order they are added.
class Lwo2Writer {
 public:
  Lwo2Writer& Add(Bytes chunk) {
    chunks_.push_back(std::move(chunk));
    return *this;
  }
  Lwo2Writer& Layer(int number = 0) { return Add(LayerChunk(number)); }
  Lwo2Writer& Points(const std::vector<Point>& points) { return Add(PointsChunk(points)); }
  Lwo2Writer& Triangles(const std::vector<std::array<int, 3>>& triangles) {
    std::vector<std::vector<int>> polygons;
    for (const auto& t : triangles) polygons.push_back({t[0], t[1], t[2]});
    return Add(PolygonsChunk(polygons));
  }
  Lwo2Writer& Tags(const std::vector<std::string>& tags) { return Add(TagsChunk(tags)); }
  Lwo2Writer& PolygonTags(const std::vector<int>& tags) { return Add(PolygonTagsChunk(tags)); }
  Lwo2Writer& UvMap(const std::string& name, const std::vector<UvEntry>& entries) {
    return Add(UvMapChunk(name, entries));
  }
  Lwo2Writer& Surface(const std::string& name, const std::string& uvMap = "", int imageIndex = 0) {
    return Add(SurfaceChunk(name, uvMap, imageIndex));
  }
  Lwo2Writer& Clip(int index, const std::string& path) { return Add(ClipChunk(index, path)); }

  Bytes Build(const char* type = "LWO2") const { return Form(chunks_, type); }

 private:
  std::vector<Bytes> chunks_;
};

// A unit square in the z = 0 plane as two triangles, one surface "Default" with the UV map
// "Texture" and the image "Images/Wall.png".
inline Lwo2Writer Square() {
  Lwo2Writer writer;
  writer.Tags({"Default"})
      .Layer()
      .Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})
      .UvMap("Texture", {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 0, 1}})
      .Triangles({{0, 1, 2}, {0, 2, 3}})
      .PolygonTags({0, 0})
      .Clip(1, "Images/Wall.png")
      .Surface("Default", "Texture", 1);
  return writer;
}

// The smallest useful object, as a file's bytes: one triangle (moved by shift along x) in one
// surface "Skin" whose image is "Images/" + imageName.
inline std::string TinyLwo(const std::string& imageName, float shift = 0.0f) {
  const Bytes bytes = Lwo2Writer()
                          .Tags({"Skin"})
                          .Points({{shift, 0, 0}, {1 + shift, 0, 0}, {shift, 1, 0}})
                          .Triangles({{0, 1, 2}})
                          .PolygonTags({0})
                          .Clip(1, "Images/" + imageName)
                          .Surface("Skin", "", 1)
                          .Build();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace testsupport
