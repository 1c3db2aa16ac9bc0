// What drawing changes in the renderer from one call to the next, saved and put back whole.
#pragma once

#include "render/matrix.h"
#include "render/render_state.h"
#include "render/triangle_list.h"

// The capabilities, parameters and bindings, the matrices and the pending corners (a corner given
// without a normal or coordinates takes what the previous caller left). The texture registry, the
// render target and the projection are made by RendererInit and not part of it; neither are the
// triangle and sort lists, which every batch starts empty.
struct RenderPlay {
  int capTexture = 0;
  int capReserved = 0;
  int capEnvMap = 0;
  int capEnvMapLightmap = 0;
  int capWireframe = 0;
  int lightmapBlend = COMBINE_MODULATE;
  int blendMode = COMBINE_COPY;
  int currentTexture = -1;
  int currentLightmap = -1;
  MatrixState matrices;
  PendingCorners pending;
};

void SaveRenderPlay(RenderPlay& play);
void RestoreRenderPlay(const RenderPlay& play);
