// Serialises an LwoModel as an LWO2 FORM: TAGS, LAYR, PNTS, BBOX, VMAP, POLS, PTAG, CLIP, SURF.
#include "content/lwo2_writer.h"

#include <algorithm>
#include <cstring>

namespace {

// Chunk bodies are built in a ByteWriter and wrapped with their four-character id and length.
struct ByteWriter {
  std::vector<uint8_t> bytes;

  void U1(uint8_t v) { bytes.push_back(v); }
  void U2(uint32_t v) {
    U1(uint8_t(v >> 8));
    U1(uint8_t(v));
  }
  void U4(uint32_t v) {
    U2(v >> 16);
    U2(v & 0xFFFF);
  }
  void F4(double v) {
    const float f = float(v);
    uint32_t u;
    std::memcpy(&u, &f, 4);
    U4(u);
  }
  void Id(const char* id) {
    for (int i = 0; i < 4; ++i) U1(uint8_t(id[i]));
  }
  // A zero-terminated string padded to an even length.
  void S0(const std::string& s) {
    for (char c : s) U1(uint8_t(c));
    U1(0);
    if (bytes.size() % 2) U1(0);
  }
  void Vec(Vec3 v) {
    F4(v.x);
    F4(v.y);
    F4(v.z);
  }
  // Vertex or clip index in the short form (the writer keeps every index below 0xFF00).
  void Vx(uint32_t v) { U2(v); }
  void Append(const std::vector<uint8_t>& other) { bytes.insert(bytes.end(), other.begin(), other.end()); }
  // A chunk with a 4-byte length, or a sub-chunk with a 2-byte length.
  void Chunk(const char* id, const ByteWriter& body) {
    Id(id);
    U4(uint32_t(body.bytes.size()));
    Append(body.bytes);
  }
  void SubChunk(const char* id, const ByteWriter& body) {
    Id(id);
    U2(uint32_t(body.bytes.size()));
    Append(body.bytes);
  }
};

ByteWriter UvMap(const char* name, const std::vector<std::array<double, 2>>& uv) {
  ByteWriter w;
  w.Id("TXUV");
  w.U2(2);
  w.S0(name);
  for (size_t i = 0; i < uv.size(); ++i) {
    w.Vx(uint32_t(i));
    w.F4(uv[i][0]);
    w.F4(uv[i][1]);
  }
  return w;
}

// The surface: name and source first, then its colour and diffuse level, then one image block.
// The block's VMAP and IMAG sub-chunks are the first occurrences of those ids in the surface, and
// each is followed by its 2-byte length, so the name and the clip index sit 6 bytes after the id.
ByteWriter Surface(const LwoModel& model) {
  ByteWriter w;
  w.S0(model.surface);
  w.S0("");
  ByteWriter colour;
  colour.F4(0.8);
  colour.F4(0.8);
  colour.F4(0.8);
  colour.Vx(0);
  w.SubChunk("COLR", colour);
  ByteWriter diffuse;
  diffuse.F4(1.0);
  diffuse.Vx(0);
  w.SubChunk("DIFF", diffuse);

  ByteWriter header;
  header.S0("\x80");
  ByteWriter channel;
  channel.Id("COLR");
  header.SubChunk("CHAN", channel);
  ByteWriter enable;
  enable.U2(1);
  header.SubChunk("ENAB", enable);

  ByteWriter block;
  block.SubChunk("IMAP", header);
  ByteWriter projection;
  projection.U2(5);  // UV projection
  block.SubChunk("PROJ", projection);
  ByteWriter axis;
  axis.U2(2);
  block.SubChunk("AXIS", axis);
  ByteWriter image;
  image.Vx(1);  // the clip written by WriteLwo2
  block.SubChunk("IMAG", image);
  ByteWriter wrap;
  wrap.U2(1);
  wrap.U2(1);
  block.SubChunk("WRAP", wrap);
  ByteWriter map;
  map.S0("Texture");
  block.SubChunk("VMAP", map);
  w.SubChunk("BLOK", block);
  return w;
}

}  // namespace

std::vector<uint8_t> WriteLwo2(const LwoModel& model) {
  ByteWriter form;
  form.Id("LWO2");

  ByteWriter tags;
  tags.S0(model.surface);
  form.Chunk("TAGS", tags);

  ByteWriter layer;
  layer.U2(0);
  layer.U2(0);
  layer.Vec({0, 0, 0});
  layer.S0("");
  form.Chunk("LAYR", layer);

  ByteWriter points;
  Vec3 lo = model.points.empty() ? Vec3{} : model.points[0], hi = lo;
  for (const Vec3& p : model.points) {
    points.Vec(p);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  form.Chunk("PNTS", points);
  ByteWriter box;
  box.Vec(lo);
  box.Vec(hi);
  form.Chunk("BBOX", box);

  form.Chunk("VMAP", UvMap("Texture", model.uv));
  if (!model.lightmapUv.empty()) form.Chunk("VMAP", UvMap("Lightmap", model.lightmapUv));

  ByteWriter polygons;
  polygons.Id("FACE");
  for (const auto& t : model.triangles) {
    polygons.U2(3);
    for (int i : t) polygons.Vx(uint32_t(i));
  }
  form.Chunk("POLS", polygons);

  ByteWriter polygonTags;
  polygonTags.Id("SURF");
  for (size_t i = 0; i < model.triangles.size(); ++i) {
    polygonTags.Vx(uint32_t(i));
    polygonTags.U2(0);
  }
  form.Chunk("PTAG", polygonTags);

  // The clip's first sub-chunk is the still image, so its file name starts 10 bytes into the data.
  ByteWriter clip;
  clip.U4(1);
  ByteWriter still;
  still.S0("images/" + model.image);
  clip.SubChunk("STIL", still);
  form.Chunk("CLIP", clip);

  form.Chunk("SURF", Surface(model));

  ByteWriter file;
  file.Chunk("FORM", form);
  return file.bytes;
}
