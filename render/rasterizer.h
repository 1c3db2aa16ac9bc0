// Triangle fills: textured, and textured with a lightmap, into the render target.
#pragma once

#include "image/image.h"
#include "render/render_vertex.h"

// Fills a projected triangle whose corners lie strictly inside the render target, with a drawable
// texture (IsDrawableTexture), stored (COMBINE_COPY) or combined with the frame in the current
// PARAM_BLEND_MODE.
void DrawTexturedTriangle(Image texture, const RenderTriangle& triangle);

// As DrawTexturedTriangle, each texel first combined with the lightmap texel under it
// (PARAM_LIGHTMAP_BLEND).
void DrawLightmappedTriangle(Image texture, Image lightmap, const RenderTriangle& triangle);
