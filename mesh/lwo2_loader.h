// LWO2 object loader: walks the chunks of one file and fills a Mesh with its first layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mesh/mesh.h"
#include "base/mem_chunk.h"

constexpr int MAX_LWO_TAGS = 20;

struct LwoPoint {
  float x = 0, y = 0, z = 0;  // y already negated
};

struct LwoTriangle {
  int index[3] = {};  // vertex indices relative to the layer's points
};

struct LwoLayer {
  std::vector<LwoPoint> points;
  int pointCount = 0;
  std::vector<LwoTriangle> triangles;
  int triangleCount = 0;
};

struct LwoUvEntry {
  int vertex = 0;
  float u = 0;
  float v = 0;  // 1 - the file's value, so 0 is the top row of the image
};

struct LwoUvMap {
  std::string name;
  std::vector<LwoUvEntry> entries;
  int count = 0;
};

struct LwoSurface {
  std::string name;
  std::string uvMapName;            // empty when the surface names no UV map
  const LwoUvMap* uvMap = nullptr;  // resolved by LoadLwo once the walk is over
  int imageIndex = 0;               // 0: no image
};

struct LwoClip {
  int index = 0;
  std::string path;
};

// The result of walking one file; discarded once the mesh is filled.
struct LwoParse {
  std::vector<LwoLayer> layers;               // one per PNTS chunk
  std::vector<LwoUvMap> uvMaps;               // one per TXUV map
  std::vector<std::vector<int>> polygonTags;  // per PTAG SURF chunk: tag of polygon 0, 1, 2, ...
  std::vector<std::string> tags;              // TAGS strings, tag index = position
  std::vector<LwoSurface> surfaces;
  std::vector<LwoClip> clips;
  int totalPoints = 0;
  int totalPolygons = 0;

  // Why the walk stopped early; empty while the file is sound. Once set, nothing more is read.
  std::string error;
  bool wrongFormat = false;  // the FORM is not LWO2 (its message box has been shown)
  int formDepth = 0;         // FORMs being walked: only the file's own FORM is entered
};

// Walks the chunk at `chunk`, of which `available` bytes may be read, into `parse`; a FORM walks
// its sub-chunks. Returns the chunk's length field. Malformed data sets parse.error.
uint32_t WalkLwoChunk(const uint8_t* chunk, size_t available, LwoParse& parse);

// Walks a whole file into `parse`: it must be one FORM of type LWO2 lying inside the bytes.
// Returns false (with parse.error set) when the file is not sound.
bool WalkLwoFile(const uint8_t* data, size_t size, LwoParse& parse);

// Fills an empty mesh from the LWO2 file in `chunk` and frees the chunk's bytes. Returns 1 on
// success; 0 when the chunk is empty, the file is malformed (a line naming the file goes to
// standard error) or holds no points or no triangles. A failed load leaves the mesh untouched.
int LoadLwo(Mesh& mesh, MemChunk chunk);
