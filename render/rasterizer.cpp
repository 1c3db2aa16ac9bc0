// The two triangle fills of the raster stage, drawn into the render target in the current modes.
#include "render/rasterizer.h"

#include "render/render_state.h"
#include "render/triangle_fill.h"

namespace {

FillMode CurrentFillMode() {
  FillMode mode;
  mode.target = render.renderTarget;
  mode.blendMode = render.blendMode;
  mode.lightmapBlend = render.lightmapBlend;
  return mode;
}

}  // namespace

void DrawTexturedTriangle(Image texture, const RenderTriangle& triangle) {
  FillTexturedTriangle(CurrentFillMode(), texture, triangle);
}

void DrawLightmappedTriangle(Image texture, Image lightmap, const RenderTriangle& triangle) {
  FillLightmappedTriangle(CurrentFillMode(), texture, lightmap, triangle);
}
