// Mesh: one triangle mesh as the renderer draws it, with surfaces, texture references and morph data.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

constexpr int MAX_SURFACES = 20;
constexpr int MAX_MESH_VERTICES = 32767;  // indices are signed 16-bit

struct MeshVertex {
  float x = 0, y = 0, z = 0;     // model-space position
  float nx = 0, ny = 0, nz = 0;  // unit smooth normal
  float lu = 0, lv = 0;          // lightmap coordinates, nominally 0..1
};

struct MeshPolygon {
  int16_t index[3] = {};      // vertex indices of corners 0, 1, 2
  float u[3] = {};            // texture u per corner, nominally 0..1
  float v[3] = {};            // texture v per corner, 0 = top row of the image
  float faceNormal[3] = {};   // (P0 - P1) x (P1 - P2), not normalised
};

struct MorphData {
  std::vector<MeshVertex> base;    // copy of the vertices when the target was loaded
  std::vector<MeshVertex> target;  // only x, y, z are meaningful
};

struct Mesh {
  int32_t vertexCount = 0;
  int32_t polygonCount = 0;
  int32_t morphStage = 0;  // 0 empty, 1 vertices loaded, 2 morph target loaded
  int32_t surfaceCount = 0;
  char name[24] = {};
  std::vector<MeshPolygon> polygons;
  std::unique_ptr<MorphData> morph;
  std::vector<MeshVertex> vertices;
  std::vector<int> surfacePolygons[MAX_SURFACES];  // per surface: its polygon indices, ascending
  int32_t surfacePolygonCount[MAX_SURFACES] = {};
  // Where to read each surface's texture id when drawing (a scene texture entry's id or a part's
  // variable); null: none. Read anew every draw, so the owner of the int can swap textures.
  int* surfaceTexture[MAX_SURFACES] = {};
  char surfaceImage[MAX_SURFACES][20] = {};  // per surface: image file name
  int* lightmap = nullptr;  // where to read the lightmap's texture id; null: no lightmap
  Mesh* next = nullptr;     // links of the scene's mesh list
  Mesh* prev = nullptr;
  int32_t envMap = 0;       // drawn with CAP_ENV_MAP
  int32_t wireframe = 0;    // drawn with CAP_WIREFRAME
};
