// The perspective projection of an eye-space corner to the screen.
#include "render/projection.h"

#include <emmintrin.h>

#include "render/render_state.h"

Projection CurrentProjection() {
  return Projection{render.focalLength, float(render.centerX), float(render.centerY),
                    render.scaleX, render.scaleY};
}

void ProjectVertex(RenderVertex& v) { ProjectCorner(CurrentProjection(), v); }

void ProjectTriangle(const Projection& p, RenderTriangle& t) {
  RenderVertex* v = t.v;
  // Lane k holds corner k; the fourth lane divides by 1 and is never stored.
  const __m128 x = _mm_setr_ps(v[0].x, v[1].x, v[2].x, 0.0f);
  const __m128 y = _mm_setr_ps(v[0].y, v[1].y, v[2].y, 0.0f);
  const __m128 z = _mm_setr_ps(v[0].z, v[1].z, v[2].z, 1.0f);
  const __m128 atEye = _mm_cmpeq_ps(z, _mm_setzero_ps());  // +0 and -0, as z == 0.0f
  const __m128 d = _mm_or_ps(_mm_and_ps(atEye, _mm_set1_ps(-1.0f)), _mm_andnot_ps(atEye, z));
  const __m128 k = _mm_div_ps(_mm_set1_ps(p.focalLength), d);
  alignas(16) float sx[4], sy[4];
  _mm_store_ps(sx, _mm_mul_ps(_mm_add_ps(_mm_mul_ps(x, k), _mm_set1_ps(p.centerX)),
                              _mm_set1_ps(p.scaleX)));
  _mm_store_ps(sy, _mm_mul_ps(_mm_add_ps(_mm_mul_ps(y, k), _mm_set1_ps(p.centerY)),
                              _mm_set1_ps(p.scaleY)));
  for (int c = 0; c < 3; ++c) {
    v[c].sx = sx[c];
    v[c].sy = sy[c];
  }
}
