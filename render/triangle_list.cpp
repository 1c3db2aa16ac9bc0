// The frame's triangle list and the corner-by-corner submission that fills it.
#include "render/triangle_list.h"

#include "render/matrix.h"

TriangleList triangleList;
PendingCorners pendingCorners;

void TriangleListInit() {
  triangleList.slots = MakeZeroedArray<RenderTriangle>(MAX_TRIANGLES);
  triangleList.textureId = MakeZeroedArray<int>(MAX_TRIANGLES);
  triangleList.lightmapId = MakeZeroedArray<int>(MAX_TRIANGLES);
  triangleList.wireframe = MakeZeroedArray<int>(MAX_TRIANGLES);
  triangleList.count = 0;
}

void TriangleListReset() {
  triangleList = TriangleList{};
  pendingCorners = PendingCorners{};
}

// The registry slot of a bound id, or null for -1 and for ids the registry never handed out.
static const Image* BoundImage(int id) {
  if (id < 0 || id >= render.textures.count) return nullptr;
  return &render.textures.slots[id].image;
}

// Texel coordinates for one bound image: from an environment-mapped normal or from the given
// coordinates. The image size is converted once per triangle; the per-corner arithmetic is
// w * n * 0.5 + w / 2 and (w - 1) * c, in that order.
struct TexelScale {
  float size = 0, half = 0, last = 0;  // w, w / 2 (integer halving), w - 1
};

static TexelScale MakeTexelScale(int size) {
  return TexelScale{float(size), float(size / 2), float(size - 1)};
}

// The two mappings; SubmitMesh and CompleteTriangle share them so that both round alike.
static inline float EnvTexel(const TexelScale& s, float n) { return s.size * n * 0.5f + s.half; }
static inline float GivenTexel(const TexelScale& s, float c) { return s.last * c; }

// What CompleteTriangle reads from the render state, the same for every triangle of a batch.
struct TexelMapping {
  const Image* texture = nullptr;
  const Image* lightmap = nullptr;
  bool envOnTexture = false;
  bool envOnLightmap = false;
  TexelScale tw, th, lw, lh;
};

// A corner's lightmap texel: from its eye-space normal or from the given coordinates; 0, 0 with no
// lightmap bound.
static inline void SetLightmapTexel(const TexelMapping& t, RenderVertex& v, float givenU, float givenV) {
  v.lu = 0;
  v.lv = 0;
  if (t.lightmap == nullptr) return;
  if (t.envOnLightmap) {
    v.lu = EnvTexel(t.lw, v.nx);
    v.lv = EnvTexel(t.lh, v.ny);
  } else {
    v.lu = GivenTexel(t.lw, givenU);
    v.lv = GivenTexel(t.lh, givenV);
  }
}

static TexelMapping CurrentTexelMapping() {
  TexelMapping t;
  const bool envMap = render.capEnvMap != 0;
  t.envOnLightmap = envMap && render.capEnvMapLightmap != 0;
  t.envOnTexture = envMap && !t.envOnLightmap;
  t.texture = BoundImage(render.currentTexture);
  t.lightmap = BoundImage(render.currentLightmap);
  if (t.texture != nullptr) {
    t.tw = MakeTexelScale(t.texture->width);
    t.th = MakeTexelScale(t.texture->height);
  }
  if (t.lightmap != nullptr) {
    t.lw = MakeTexelScale(t.lightmap->width);
    t.lh = MakeTexelScale(t.lightmap->height);
  }
  return t;
}

void CompleteTriangle() {
  PendingCorners& p = pendingCorners;
  p.cornerCount = 0;

  // Full list (or no store before RendererInit): the triangle is dropped.
  if (!triangleList.slots || triangleList.count >= MAX_TRIANGLES) return;

  const TexelMapping t = CurrentTexelMapping();
  const int i = triangleList.count;
  RenderTriangle& tri = triangleList.slots[i];
  // The normal goes through the translation too, so far objects' normals lean toward the eye.
  TransformCorners(matrices.modelview, p.pendingPosition, p.pendingNormal, tri.v);
  for (int k = 0; k < 3; ++k) {
    RenderVertex& v = tri.v[k];

    v.u = 0;
    v.v = 0;
    if (t.texture != nullptr) {
      if (t.envOnTexture) {
        v.u = EnvTexel(t.tw, v.nx);
        v.v = EnvTexel(t.th, v.ny);
      } else {
        v.u = GivenTexel(t.tw, p.pendingTexCoord[k][0]);
        v.v = GivenTexel(t.th, p.pendingTexCoord[k][1]);
      }
    }
    SetLightmapTexel(t, v, p.pendingTexCoord2[k][0], p.pendingTexCoord2[k][1]);
    v.sx = 0;
    v.sy = 0;
    v.clipDist = 0;
  }

  triangleList.textureId[i] = render.currentTexture;
  triangleList.lightmapId[i] = render.currentLightmap;
  triangleList.wireframe[i] = render.capWireframe;
  triangleList.count = i + 1;
}

static bool NamesVertices(const MeshPolygon& polygon, int vertexCount) {
  bool valid = true;
  for (int e = 0; e < 3; ++e) valid = valid && polygon.index[e] >= 0 && polygon.index[e] < vertexCount;
  return valid;
}

// Every corner of a batch shares the modelview and the bindings, so a vertex becomes the same
// RenderVertex whichever corner names it; only a given texture coordinate belongs to the corner.
// The vertices are completed once into meshCorners and the corners copied from there.
constexpr int WRITE_AHEAD = 32;  // triangles

void SubmitMesh(std::span<const MeshVertex> vertices, std::span<const MeshPolygon> polygons) {
  PendingCorners& p = pendingCorners;
  p.cornerCount = 0;
  const int vertexCount = int(vertices.size());
  const int polygonCount = int(polygons.size());

  int n = triangleList.count;
  // Without a render target the batch could never be drawn (frames run without a picture): no
  // triangle is made, and only the pending corners are left as the batch leaves them.
  const bool drawn = render.renderTarget.pixels != nullptr;
  if (drawn && triangleList.slots && n < MAX_TRIANGLES && polygonCount > 0 && vertexCount > 0) {
    const TexelMapping t = CurrentTexelMapping();
    std::vector<RenderVertex>& corners = triangleList.meshCorners;
    if (corners.size() < vertices.size()) corners.resize(vertices.size());
    RenderVertex* c = corners.data();
    TransformVertices(matrices.modelview, vertices.data(), vertexCount, c);
    const bool givenTexture = t.texture != nullptr && !t.envOnTexture;
    for (int i = 0; i < vertexCount; ++i) {
      RenderVertex& v = c[i];
      v.u = 0;
      v.v = 0;
      if (t.texture != nullptr && t.envOnTexture) {
        v.u = EnvTexel(t.tw, v.nx);
        v.v = EnvTexel(t.th, v.ny);
      }
      SetLightmapTexel(t, v, vertices[i].lu, vertices[i].lv);
      v.sx = 0;
      v.sy = 0;
      v.clipDist = 0;
    }

    const int textureId = render.currentTexture;
    const int lightmapId = render.currentLightmap;
    const int wireframe = render.capWireframe;
    for (int q = 0; q < polygonCount && n < MAX_TRIANGLES; ++q) {
      const MeshPolygon& polygon = polygons[q];
      if (!NamesVertices(polygon, vertexCount)) continue;
      RenderTriangle& tri = triangleList.slots[n];
      // The slots were last written a frame ago and have left the nearer caches: ask for the
      // lines a few triangles ahead, for writing.
      if (n + WRITE_AHEAD < MAX_TRIANGLES) {
        const char* ahead = reinterpret_cast<const char*>(&triangleList.slots[n + WRITE_AHEAD]);
        __builtin_prefetch(ahead, 1);
        __builtin_prefetch(ahead + 64, 1);
        __builtin_prefetch(ahead + 128, 1);
      }
      for (int e = 0; e < 3; ++e) {
        RenderVertex& v = tri.v[e];
        v = c[polygon.index[e]];
        if (givenTexture) {
          v.u = GivenTexel(t.tw, ClampTexCoord(polygon.u[e]));
          v.v = GivenTexel(t.th, ClampTexCoord(polygon.v[e]));
        }
      }
      triangleList.textureId[n] = textureId;
      triangleList.lightmapId[n] = lightmapId;
      triangleList.wireframe[n] = wireframe;
      ++n;
    }
    triangleList.count = n;
  }

  // The corner calls leave the last submitted polygon's corners pending, dropped or not; a later
  // caller that gives no normal or coordinates inherits them.
  for (int q = polygonCount - 1; q >= 0; --q) {
    const MeshPolygon& polygon = polygons[q];
    if (!NamesVertices(polygon, vertexCount)) continue;
    for (int e = 0; e < 3; ++e) {
      const MeshVertex& vertex = vertices[polygon.index[e]];
      p.pendingTexCoord[e][0] = ClampTexCoord(polygon.u[e]);
      p.pendingTexCoord[e][1] = ClampTexCoord(polygon.v[e]);
      p.pendingTexCoord2[e][0] = vertex.lu;
      p.pendingTexCoord2[e][1] = vertex.lv;
      p.pendingNormal[e][0] = vertex.nx;
      p.pendingNormal[e][1] = vertex.ny;
      p.pendingNormal[e][2] = vertex.nz;
      p.pendingPosition[e][0] = vertex.x;
      p.pendingPosition[e][1] = vertex.y;
      p.pendingPosition[e][2] = vertex.z;
    }
    break;
  }
}
