// Set-up and fill of textured and lightmapped triangles into an explicitly given target.
#pragma once

#include "image/image.h"
#include "render/combine.h"
#include "render/edge.h"
#include "render/fixed16.h"
#include "render/render_vertex.h"

// The forms of the fills, all writing the same pixels: the plain reference (set-up in scalar floats,
// span loops per half, pixel by pixel), or the fast set-up (SIMD lanes, integer row steps, one span
// call per triangle) with span loops of four pixels a step in SSE2, or the fastest this processor
// runs (AVX2 where it has it, else SSE2). A build without the SIMD forms has the reference only, and
// draws every form with it.
enum class SpanForm { Reference, Sse2, Fastest };

// The name of the span loops a fill of the given form runs here: "avx2", "sse2" or "scalar".
const char* SpanFormName(SpanForm form);

// Where and how a triangle is written. DrawTexturedTriangle and DrawLightmappedTriangle fill it
// from the render state; tests and benchmarks fill it themselves.
struct FillMode {
  Image target;                           // pixels, width = row pitch, height
  int blendMode = COMBINE_COPY;           // 4 stores the texel, others combine it with the frame
  int lightmapBlend = COMBINE_MODULATE;   // texel (destination) combined with the lumel
  SpanForm form = SpanForm::Fastest;
};

// A texture or lightmap can be drawn only when it is TEXTURE_SIDE x TEXTURE_SIDE (256 x 256) with
// pixels: texels are addressed with pitch 256 and wrapped at 65536, with no bounds test.
inline bool IsDrawableTexture(const Image& image) {
  return image.width == TEXTURE_SIDE && image.height == TEXTURE_SIDE && image.pixels != nullptr;
}

// Fills the triangle, mapped affinely in screen space. Draws nothing when the target has no pixels,
// the texture is not drawable, or a corner is NaN or not strictly inside the target
// (0 < sx < width - 1, 0 < sy < height - 1), nor for a degenerate triangle.
void FillTexturedTriangle(const FillMode& mode, Image texture, const RenderTriangle& triangle);

// As FillTexturedTriangle, each texel first combined with the lumel under it in mode.lightmapBlend;
// draws nothing unless both images are drawable.
void FillLightmappedTriangle(const FillMode& mode, Image texture, Image lightmap,
                             const RenderTriangle& triangle);

// One half of a lightmapped triangle: rowCount rows from firstRow between two edges. LightmapSpans
// stores each shaded texel; LightmapSpansBlended combines it with the frame in mode.blendMode
// (mode 4 and modes outside 0..7 leave the frame as it is). Both images must be drawable.
void LightmapSpans(const FillMode& mode, const Edge& left, const Edge& right, int firstRow,
                   int rowCount, Fixed16 dudx, Fixed16 dvdx, Fixed16 dludx, Fixed16 dlvdx,
                   Image texture, Image lightmap);
void LightmapSpansBlended(const FillMode& mode, const Edge& left, const Edge& right, int firstRow,
                          int rowCount, Fixed16 dudx, Fixed16 dvdx, Fixed16 dludx, Fixed16 dlvdx,
                          Image texture, Image lightmap);
