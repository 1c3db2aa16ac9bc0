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

void CompleteTriangle() {
  PendingCorners& p = pendingCorners;
  p.cornerCount = 0;

  // Full list (or no store before RendererInit): the triangle is dropped.
  if (!triangleList.slots || triangleList.count >= MAX_TRIANGLES) return;

  const Matrix4& m = matrices.modelview;
  const bool envMap = render.capEnvMap != 0;
  const bool envOnLightmap = envMap && render.capEnvMapLightmap != 0;
  const bool envOnTexture = envMap && !envOnLightmap;
  const Image* texture = BoundImage(render.currentTexture);
  const Image* lightmap = BoundImage(render.currentLightmap);
  TexelScale tw, th, lw, lh;
  if (texture != nullptr) {
    tw = MakeTexelScale(texture->width);
    th = MakeTexelScale(texture->height);
  }
  if (lightmap != nullptr) {
    lw = MakeTexelScale(lightmap->width);
    lh = MakeTexelScale(lightmap->height);
  }

  const int i = triangleList.count;
  RenderTriangle& tri = triangleList.slots[i];
  // The normal goes through the translation too, so far objects' normals lean toward the eye.
  TransformCornersSse2(m, p.pendingPosition, p.pendingNormal, tri.v);
  for (int k = 0; k < 3; ++k) {
    RenderVertex& v = tri.v[k];

    v.u = 0;
    v.v = 0;
    if (texture != nullptr) {
      if (envOnTexture) {
        v.u = tw.size * v.nx * 0.5f + tw.half;
        v.v = th.size * v.ny * 0.5f + th.half;
      } else {
        v.u = tw.last * p.pendingTexCoord[k][0];
        v.v = th.last * p.pendingTexCoord[k][1];
      }
    }
    v.lu = 0;
    v.lv = 0;
    if (lightmap != nullptr) {
      if (envOnLightmap) {
        v.lu = lw.size * v.nx * 0.5f + lw.half;
        v.lv = lh.size * v.ny * 0.5f + lh.half;
      } else {
        v.lu = lw.last * p.pendingTexCoord2[k][0];
        v.lv = lh.last * p.pendingTexCoord2[k][1];
      }
    }
    v.sx = 0;
    v.sy = 0;
    v.clipDist = 0;
  }

  triangleList.textureId[i] = render.currentTexture;
  triangleList.lightmapId[i] = render.currentLightmap;
  triangleList.wireframe[i] = render.capWireframe;
  triangleList.count = i + 1;
}
