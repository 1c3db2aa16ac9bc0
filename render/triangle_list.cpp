// The frame's triangle list and the corner-by-corner submission that fills it.
#include "render/triangle_list.h"

#include "render/matrix.h"

TriangleList triangleList;
PendingCorners pendingCorners;

void TriangleListInit() {
  triangleList.slots = std::make_unique<RenderTriangle[]>(MAX_TRIANGLES);
  triangleList.textureId = std::make_unique<int[]>(MAX_TRIANGLES);
  triangleList.lightmapId = std::make_unique<int[]>(MAX_TRIANGLES);
  triangleList.wireframe = std::make_unique<int[]>(MAX_TRIANGLES);
  triangleList.count = 0;
}

void TriangleListReset() {
  triangleList = TriangleList{};
  pendingCorners = PendingCorners{};
}

void BeginTriangles() { pendingCorners.cornerCount = 0; }

void SubmitNormal(float x, float y, float z) {
  float* n = pendingCorners.pendingNormal[pendingCorners.cornerCount];
  n[0] = x;
  n[1] = y;
  n[2] = z;
}

// Written so that NaN lands on neither bound and is stored as given.
static float Clamp01(float f) {
  if (f > 1.0f) return 1.0f;
  if (f < 0.0f) return 0.0f;
  return f;
}

void SubmitTexCoord(float s, float t) {
  float* c = pendingCorners.pendingTexCoord[pendingCorners.cornerCount];
  c[0] = Clamp01(s);
  c[1] = Clamp01(t);
}

void SubmitTexCoord2(float s, float t) {
  float* c = pendingCorners.pendingTexCoord2[pendingCorners.cornerCount];
  c[0] = s;
  c[1] = t;
}

// The registry slot of a bound id, or null for -1 and for ids the registry never handed out.
static const Image* BoundImage(int id) {
  if (id < 0 || id >= render.textures.count) return nullptr;
  return &render.textures.slots[id].image;
}

void SubmitVertex(float x, float y, float z) {
  PendingCorners& p = pendingCorners;
  p.cornerCount = p.cornerCount + 1;
  float* position = p.pendingPosition[p.cornerCount - 1];
  position[0] = x;
  position[1] = y;
  position[2] = z;
  if (p.cornerCount != 3) return;
  p.cornerCount = 0;

  // Full list (or no store before RendererInit): the triangle is dropped.
  if (!triangleList.slots || triangleList.count >= MAX_TRIANGLES) return;

  const Matrix4& m = matrices.modelview;
  const bool envMap = render.capEnvMap != 0;
  const bool envOnLightmap = envMap && render.capEnvMapLightmap != 0;
  const Image* texture = BoundImage(render.currentTexture);
  const Image* lightmap = BoundImage(render.currentLightmap);

  RenderTriangle tri;
  for (int k = 0; k < 3; ++k) {
    RenderVertex& v = tri.v[k];
    TransformPosition(m, v, p.pendingPosition[k][0], p.pendingPosition[k][1],
                      p.pendingPosition[k][2]);
    // The normal goes through the translation too, so far objects' normals lean toward the eye.
    TransformNormal(m, v, p.pendingNormal[k][0] * 100.0f, p.pendingNormal[k][1] * 100.0f,
                    p.pendingNormal[k][2] * 100.0f);
    NormalizeNormal(v);

    if (texture != nullptr) {
      const int w = texture->width;
      const int h = texture->height;
      if (envMap && !envOnLightmap) {
        v.u = w * v.nx * 0.5f + w / 2;
        v.v = h * v.ny * 0.5f + h / 2;
      } else {
        v.u = (w - 1) * p.pendingTexCoord[k][0];
        v.v = (h - 1) * p.pendingTexCoord[k][1];
      }
    }
    if (lightmap != nullptr) {
      const int w = lightmap->width;
      const int h = lightmap->height;
      if (envOnLightmap) {
        v.lu = w * v.nx * 0.5f + w / 2;
        v.lv = h * v.ny * 0.5f + h / 2;
      } else {
        v.lu = (w - 1) * p.pendingTexCoord2[k][0];
        v.lv = (h - 1) * p.pendingTexCoord2[k][1];
      }
    }
  }

  const int i = triangleList.count;
  triangleList.slots[i] = tri;
  triangleList.textureId[i] = render.currentTexture;
  triangleList.lightmapId[i] = render.currentLightmap;
  triangleList.wireframe[i] = render.capWireframe;
  triangleList.count = i + 1;
}

void EndTriangles() {}
