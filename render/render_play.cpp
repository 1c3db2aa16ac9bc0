// Saving and restoring the renderer's play state.
#include "render/render_play.h"

// Copies field by field and leaves the renderer untouched; passing the same record to
// RestoreRenderPlay later puts back exactly these values.
void SaveRenderPlay(RenderPlay& play) {
  play.capTexture = render.capTexture;
  play.capReserved = render.capReserved;
  play.capEnvMap = render.capEnvMap;
  play.capEnvMapLightmap = render.capEnvMapLightmap;
  play.capWireframe = render.capWireframe;
  play.lightmapBlend = render.lightmapBlend;
  play.blendMode = render.blendMode;
  // Only the ids are kept, not the images they name, so a restored id refers to whatever the
  // registry holds at that index.
  play.currentTexture = render.currentTexture;
  play.currentLightmap = render.currentLightmap;
  play.matrices = matrices;
  play.pending = pendingCorners;
}

void RestoreRenderPlay(const RenderPlay& play) {
  render.capTexture = play.capTexture;
  render.capReserved = play.capReserved;
  render.capEnvMap = play.capEnvMap;
  render.capEnvMapLightmap = play.capEnvMapLightmap;
  render.capWireframe = play.capWireframe;
  render.lightmapBlend = play.lightmapBlend;
  render.blendMode = play.blendMode;
  render.currentTexture = play.currentTexture;
  render.currentLightmap = play.currentLightmap;
  // Replaced whole, discarding any matrices or pending corners set since the save.
  matrices = play.matrices;
  pendingCorners = play.pending;
}
