// LWO2 object loader: walks the chunks of one file and fills a Mesh with its first layer.
#include "mesh/lwo2_loader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "mesh/normals.h"
#include "base/debug_output.h"
#include "base/fatal.h"

namespace {

// LWO2 numbers are big-endian.
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

float BeFloat(const uint8_t* p) {
  const uint32_t bits = Be32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

bool IdIs(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// Records the first reason the file is unsound; later ones would only be consequences.
void Fail(LwoParse& parse, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Fail(LwoParse& parse, const char* format, ...) {
  if (!parse.error.empty()) return;
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  parse.error = text;
}

void ShowWrongFormat(LwoParse& parse, const char* why) {
  ShowMessageBox("Wrong File Format!", "Whassuuup??");
  parse.wrongFormat = true;
  Fail(parse, "not an LWO2 object (%s)", why);
}

// Reads the zero-terminated string at `pos`, which must end inside the `size` bytes, and sets
// `next` past it and its pad byte (strings take an even number of bytes, terminator included).
bool ReadPaddedString(const uint8_t* data, size_t size, size_t pos, std::string& out,
                      size_t& next) {
  if (pos >= size) return false;
  const void* terminator = std::memchr(data + pos, 0, size - pos);
  if (terminator == nullptr) return false;
  const size_t length = size_t(static_cast<const uint8_t*>(terminator) - (data + pos));
  out.assign(reinterpret_cast<const char*>(data + pos), length);
  next = std::min(pos + ((length + 2) & ~size_t(1)), size);
  return true;
}

// Position of the first occurrence of the four bytes `id` in the data, or size when none.
size_t FindId(const uint8_t* data, size_t size, const char* id) {
  for (size_t p = 0; p + 4 <= size; ++p) {
    if (IdIs(data + p, id)) return p;
  }
  return size;
}

int LatestPointCount(const LwoParse& parse) {
  return parse.layers.empty() ? 0 : parse.layers.back().pointCount;
}

void ReadPoints(const uint8_t* data, size_t size, LwoParse& parse) {
  if (size % 12 != 0) return Fail(parse, "PNTS length %zu is not a multiple of 12", size);
  const size_t count = size / 12;
  if (count > size_t(MAX_MESH_VERTICES - parse.totalPoints)) {
    return Fail(parse, "%zu points in all, more than the %d a mesh can hold",
                count + size_t(parse.totalPoints), MAX_MESH_VERTICES);
  }
  LwoLayer layer;
  layer.points.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = data + 12 * i;
    layer.points[i] = {BeFloat(p), -BeFloat(p + 4), BeFloat(p + 8)};
  }
  layer.pointCount = int(count);
  parse.totalPoints += int(count);
  parse.layers.push_back(std::move(layer));
}

void ReadPolygons(const uint8_t* data, size_t size, LwoParse& parse) {
  if (size < 4) return Fail(parse, "POLS chunk of %zu bytes has no type", size);
  if (!IdIs(data, "FACE")) return;
  if (parse.layers.empty()) {
    if (size > 4) Fail(parse, "polygons before any points");
    return;
  }
  LwoLayer& layer = parse.layers.back();
  if (layer.triangleCount > 0) return;  // only the layer's first FACE chunk is read
  std::vector<LwoTriangle> triangles;
  triangles.reserve((size - 4) / 8);
  for (size_t pos = 4; pos < size; pos += 8) {
    const size_t polygon = triangles.size();
    if (size - pos < 2) return Fail(parse, "polygon %zu is cut off by the end of POLS", polygon);
    const unsigned corners = Be16(data + pos);
    if (corners != 3) {
      ShowMessageBox("Yo.. Check Geometry! [3verts x poly]", "WASSSUUUPPP!!!");
      return Fail(parse, "polygon %zu has %u vertices where only triangles are read", polygon,
                  corners);
    }
    if (size - pos < 8) return Fail(parse, "polygon %zu is cut off by the end of POLS", polygon);
    LwoTriangle triangle;
    for (int c = 0; c < 3; ++c) {
      const int index = Be16(data + pos + 2 + 2 * c);
      if (index >= layer.pointCount) {
        return Fail(parse, "polygon %zu names vertex %d of a layer of %d points", polygon, index,
                    layer.pointCount);
      }
      triangle.index[c] = index;
    }
    triangles.push_back(triangle);
  }
  layer.triangleCount = int(triangles.size());
  layer.triangles = std::move(triangles);
  parse.totalPolygons += layer.triangleCount;
}

void ReadVertexMap(const uint8_t* data, size_t size, LwoParse& parse) {
  if (size < 4) return Fail(parse, "VMAP chunk of %zu bytes has no type", size);
  const bool uv = IdIs(data, "TXUV");
  if (!uv && !IdIs(data, "WGHT")) return;
  if (size < 6) return Fail(parse, "VMAP chunk of %zu bytes has no dimension", size);
  const unsigned dimension = Be16(data + 4);
  LwoUvMap map;
  size_t header = 0;
  if (!ReadPaddedString(data, size, 6, map.name, header)) {
    return Fail(parse, "VMAP name runs past the end of its chunk");
  }
  const size_t entryBytes = size - header;
  // The dimension enters only this count, which goes to the debug line.
  const unsigned computed = unsigned(entryBytes / (4 * size_t(dimension) + 2));
  const unsigned layerNumber = unsigned(parse.layers.size());
  if (!uv) {
    DebugOutput("Mesh: %u\tWs:%u/%u\n", layerNumber, unsigned(entryBytes / 6), computed);
    return;
  }
  // Entries are a 2-byte vertex and two floats whatever the dimension says.
  if (entryBytes % 10 != 0) {
    return Fail(parse, "UV map \"%s\" ends in a partial entry", map.name.c_str());
  }
  const size_t count = entryBytes / 10;
  const int pointCount = LatestPointCount(parse);
  map.entries.resize(count);
  for (size_t k = 0; k < count; ++k) {
    const uint8_t* p = data + header + 10 * k;
    LwoUvEntry& entry = map.entries[k];
    entry.vertex = Be16(p);
    if (entry.vertex >= pointCount) {
      return Fail(parse, "UV map \"%s\" names vertex %d of a layer of %d points", map.name.c_str(),
                  entry.vertex, pointCount);
    }
    entry.u = BeFloat(p + 2);
    entry.v = 1.0f - BeFloat(p + 6);
  }
  map.count = int(count);
  parse.uvMaps.push_back(std::move(map));
  DebugOutput("Mesh: %u\tUVs:%u/%u\n", layerNumber, unsigned(count), computed);
}

void ReadPolygonTags(const uint8_t* data, size_t size, LwoParse& parse) {
  if (size < 4) return Fail(parse, "PTAG chunk of %zu bytes has no type", size);
  if (!IdIs(data, "SURF")) return;
  if ((size - 4) % 4 != 0) return Fail(parse, "PTAG entries are cut off by the end of the chunk");
  // Entry k tags polygon k: the polygon field of the entry is not consulted.
  const size_t count = (size - 4) / 4;
  std::vector<int> tags(count);
  for (size_t k = 0; k < count; ++k) tags[k] = Be16(data + 4 + 4 * k + 2);
  parse.polygonTags.push_back(std::move(tags));
  DebugOutput("PTags: %u - %u\n", unsigned(size - 4), unsigned(count));
}

void ReadTags(const uint8_t* data, size_t size, LwoParse& parse) {
  size_t pos = 0;
  for (size_t i = 0; pos < size; ++i) {
    if (i >= size_t(MAX_LWO_TAGS)) return Fail(parse, "more than %d tags", MAX_LWO_TAGS);
    std::string tag;
    if (!ReadPaddedString(data, size, pos, tag, pos)) {
      return Fail(parse, "tag %zu runs past the end of TAGS", i);
    }
    // A later TAGS chunk overwrites the leading entries of an earlier one.
    if (i < parse.tags.size()) {
      parse.tags[i] = std::move(tag);
    } else {
      parse.tags.push_back(std::move(tag));
    }
  }
}

void ReadSurface(const uint8_t* data, size_t size, LwoParse& parse) {
  if (parse.surfaces.size() >= size_t(MAX_SURFACES)) {
    return Fail(parse, "more than %d surfaces", MAX_SURFACES);
  }
  LwoSurface surface;
  size_t next = 0;
  if (!ReadPaddedString(data, size, 0, surface.name, next)) {
    return Fail(parse, "surface name runs past the end of SURF");
  }
  // The UV map and image references sit inside the surface's texture block; the first
  // occurrence of their sub-chunk identifiers anywhere in the chunk is taken.
  const size_t vmap = FindId(data, size, "VMAP");
  if (vmap < size && !ReadPaddedString(data, size, vmap + 6, surface.uvMapName, next)) {
    return Fail(parse, "surface \"%s\": its UV map name runs past the end of SURF",
                surface.name.c_str());
  }
  const size_t imag = FindId(data, size, "IMAG");
  if (imag < size) {
    if (size - imag < 8) {
      return Fail(parse, "surface \"%s\": its image index runs past the end of SURF",
                  surface.name.c_str());
    }
    surface.imageIndex = Be16(data + imag + 6);
  }
  parse.surfaces.push_back(std::move(surface));
}

void ReadClip(const uint8_t* data, size_t size, LwoParse& parse) {
  if (size < 10) return Fail(parse, "CLIP chunk of %zu bytes, shorter than 10", size);
  LwoClip clip;
  clip.index = int(Be32(data) & 0xFFFF);
  // The clip's first sub-chunk (a still image) holds the file name after its 6-byte header.
  size_t next = 0;
  if (!ReadPaddedString(data, size, 10, clip.path, next)) {
    return Fail(parse, "clip %d: its file name runs past the end of CLIP", clip.index);
  }
  parse.clips.push_back(std::move(clip));
}

void WalkForm(const uint8_t* chunk, uint32_t length, LwoParse& parse) {
  if (length < 4) return Fail(parse, "FORM of %u bytes has no type", length);
  if (!IdIs(chunk + 8, "LWO2")) return ShowWrongFormat(parse, "FORM type is not LWO2");
  ++parse.formDepth;
  // Sub-chunks follow one another with no pad byte between them.
  for (uint64_t offset = 12; offset < length && parse.error.empty();) {
    const uint32_t sub = WalkLwoChunk(chunk + offset, size_t(8 + uint64_t(length) - offset), parse);
    offset += 8 + uint64_t(sub);
  }
  --parse.formDepth;
}

// Ends the load with a line that names the file.
int Reject(const MemChunk& chunk, const char* reason) {
  std::fprintf(stderr, "%s: %s\n", chunk.name.c_str(), reason);
  std::fflush(stderr);
  return 0;
}

// The image name of a surface: the clip path after its last '/', empty without a clip.
std::string SurfaceImageName(const LwoParse& parse, const LwoSurface& surface) {
  for (const LwoClip& clip : parse.clips) {
    if (clip.index != surface.imageIndex) continue;
    const size_t slash = clip.path.rfind('/');
    return slash == std::string::npos ? clip.path : clip.path.substr(slash + 1);
  }
  return {};
}

void FillSurfaces(Mesh& mesh, const LwoParse& parse) {
  // Each tag names the first surface of the same name, or none.
  std::vector<int> tagSurface(parse.tags.size(), -1);
  for (size_t t = 0; t < parse.tags.size(); ++t) {
    for (size_t b = 0; b < parse.surfaces.size(); ++b) {
      if (parse.surfaces[b].name == parse.tags[t]) {
        tagSurface[t] = int(b);
        break;
      }
    }
  }
  // Only the first tag array counts. Polygons past its end and tags past the tag list are in no
  // surface.
  if (!parse.polygonTags.empty()) {
    const std::vector<int>& polygonTags = parse.polygonTags[0];
    const size_t tagged = std::min(polygonTags.size(), size_t(mesh.polygonCount));
    for (size_t d = 0; d < tagged; ++d) {
      const size_t tag = size_t(polygonTags[d]);
      if (tag < tagSurface.size() && tagSurface[tag] >= 0) {
        mesh.surfacePolygons[tagSurface[tag]].push_back(int(d));
      }
    }
  }
  std::vector<int> firstEntry;
  for (size_t b = 0; b < parse.surfaces.size(); ++b) {
    mesh.surfacePolygonCount[b] = int32_t(mesh.surfacePolygons[b].size());
    const LwoUvMap* map = parse.surfaces[b].uvMap;
    if (map == nullptr || map->entries.empty()) continue;
    // Each corner takes the map's first entry for its vertex, or the map's entry 0.
    firstEntry.assign(size_t(mesh.vertexCount), 0);
    for (size_t k = map->entries.size(); k-- > 0;)
      firstEntry[size_t(map->entries[k].vertex)] = int(k);
    for (int d : mesh.surfacePolygons[b]) {
      MeshPolygon& polygon = mesh.polygons[size_t(d)];
      for (int e = 0; e < 3; ++e) {
        const LwoUvEntry& entry = map->entries[size_t(firstEntry[size_t(polygon.index[e])])];
        polygon.u[e] = entry.u;
        polygon.v[e] = entry.v;
      }
    }
  }
}

}  // namespace

uint32_t WalkLwoChunk(const uint8_t* chunk, size_t available, LwoParse& parse) {
  if (available < 8) {
    Fail(parse, "chunk header cut off by the end of its parent");
    return 0;
  }
  const uint32_t length = Be32(chunk + 4);
  if (!parse.error.empty()) return length;
  if (length > available - 8) {
    Fail(parse, "chunk %.4s of %u bytes runs past the end of its parent (%zu bytes left)",
         reinterpret_cast<const char*>(chunk), length, available - 8);
    return length;
  }
  const uint8_t* data = chunk + 8;
  if (IdIs(chunk, "FORM")) {
    // LWO2 nests no FORM inside its own: a nested one is skipped like any unknown chunk.
    if (parse.formDepth == 0) WalkForm(chunk, length, parse);
  } else if (IdIs(chunk, "PNTS")) {
    ReadPoints(data, length, parse);
  } else if (IdIs(chunk, "POLS")) {
    ReadPolygons(data, length, parse);
  } else if (IdIs(chunk, "VMAP")) {
    ReadVertexMap(data, length, parse);
  } else if (IdIs(chunk, "PTAG")) {
    ReadPolygonTags(data, length, parse);
  } else if (IdIs(chunk, "TAGS")) {
    ReadTags(data, length, parse);
  } else if (IdIs(chunk, "SURF")) {
    ReadSurface(data, length, parse);
  } else if (IdIs(chunk, "CLIP")) {
    ReadClip(data, length, parse);
  }
  return length;
}

bool WalkLwoFile(const uint8_t* data, size_t size, LwoParse& parse) {
  if (size < 8 || !IdIs(data, "FORM")) {
    ShowWrongFormat(parse, "no FORM at its start");
    return false;
  }
  WalkLwoChunk(data, size, parse);
  return parse.error.empty();
}

int LoadLwo(Mesh& mesh, MemChunk chunk) {
  if (chunk.size <= 0 || chunk.data == nullptr) return 0;
  LwoParse parse;
  const bool sound = WalkLwoFile(chunk.data.get(), size_t(chunk.size), parse);
  chunk.data.reset();
  if (!sound) return Reject(chunk, parse.error.c_str());
  if (parse.totalPoints == 0 || parse.totalPolygons == 0) {
    return Reject(chunk, "the object has no points or no triangles");
  }

  // Everything that can still refuse the file is settled before the mesh is touched.
  char images[MAX_SURFACES][sizeof mesh.surfaceImage[0]] = {};
  for (size_t b = 0; b < parse.surfaces.size(); ++b) {
    LwoSurface& surface = parse.surfaces[b];
    for (const LwoUvMap& map : parse.uvMaps) {
      if (map.name == surface.uvMapName) {
        surface.uvMap = &map;
        break;
      }
    }
    const std::string image = SurfaceImageName(parse, surface);
    if (image.size() >= sizeof images[b]) {
      char reason[160];
      std::snprintf(reason, sizeof reason,
                    "image name \"%.40s\" of surface %zu is longer than %zu characters",
                    image.c_str(), b, sizeof images[b] - 1);
      return Reject(chunk, reason);
    }
    std::memcpy(images[b], image.c_str(), image.size() + 1);
  }

  for (int b = 0; b < MAX_SURFACES; ++b) {
    mesh.surfacePolygons[b].clear();
    mesh.surfacePolygonCount[b] = 0;
  }
  mesh.vertexCount = parse.totalPoints;
  mesh.polygonCount = parse.totalPolygons;
  mesh.surfaceCount = int32_t(parse.surfaces.size());
  mesh.morphStage = 1;
  mesh.vertices.assign(size_t(mesh.vertexCount), MeshVertex{});
  mesh.polygons.assign(size_t(mesh.polygonCount), MeshPolygon{});
  // Further layers add to the counts only; their vertices and polygons stay zero.
  const LwoLayer& layer = parse.layers[0];
  for (size_t i = 0; i < layer.points.size(); ++i) {
    mesh.vertices[i].x = layer.points[i].x;
    mesh.vertices[i].y = layer.points[i].y;
    mesh.vertices[i].z = layer.points[i].z;
  }
  for (size_t t = 0; t < layer.triangles.size(); ++t) {
    for (int c = 0; c < 3; ++c) mesh.polygons[t].index[c] = int16_t(layer.triangles[t].index[c]);
  }
  ComputeNormals(mesh);
  FillSurfaces(mesh, parse);

  // Every map named Lightmap... feeds the lightmap coordinates; later maps overwrite earlier ones.
  for (const LwoUvMap& map : parse.uvMaps) {
    if (map.name.compare(0, 8, "Lightmap") != 0) continue;
    for (const LwoUvEntry& entry : map.entries) {
      mesh.vertices[size_t(entry.vertex)].lu = entry.u;
      mesh.vertices[size_t(entry.vertex)].lv = entry.v;
    }
  }
  std::memcpy(mesh.surfaceImage, images, sizeof images);
  return 1;
}
