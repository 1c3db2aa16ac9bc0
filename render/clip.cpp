// Sutherland-Hodgman clipping of one polygon against the five view planes.
#include "render/clip.h"

#include <cmath>

#include "base/simd.h"

#if QV_SIMD_SSE2
#include <emmintrin.h>
#endif

void BuildClipPlanes(ClipPlane* planes, int viewWidth, int viewHeight, float focalLength,
                     float nearThreshold) {
  const int halfW = viewWidth / 2;
  const int halfH = viewHeight / 2;
  // Narrowed by 0.0001 radians so that clipped corners pass the dispatch's strict screen test.
  const float a = float(std::atan2(double(halfW), double(focalLength)) - 0.0001);
  const float b = float(std::atan2(double(halfH), double(focalLength)) - 0.0001);
  const float cosA = float(std::cos(double(a))), sinA = float(std::sin(double(a)));
  const float cosB = float(std::cos(double(b))), sinB = float(std::sin(double(b)));
  planes[0] = ClipPlane{cosA, 0, sinA, 0};
  planes[1] = ClipPlane{-cosA, 0, sinA, 0};
  planes[2] = ClipPlane{0, cosB, sinB, 0};
  planes[3] = ClipPlane{0, -cosB, sinB, 0};
  planes[4] = ClipPlane{0, 0, 1, nearThreshold};
}

// The crossing of the edge from a toward b at parameter t: only the interpolated fields are set.
static void Crossing(const RenderVertex& a, const RenderVertex& b, float t, RenderVertex& out) {
  out = RenderVertex{};
  out.x = a.x + t * (b.x - a.x);
  out.y = a.y + t * (b.y - a.y);
  out.z = a.z + t * (b.z - a.z);
  out.u = a.u + t * (b.u - a.u);
  out.v = a.v + t * (b.v - a.v);
  out.lu = a.lu + t * (b.lu - a.lu);
  out.lv = a.lv + t * (b.lv - a.lv);
}

void ClipPolygon(ClipPlane plane, RenderVertex* in, int inCount, RenderVertex* out, int& outCount,
                 int outCapacity) {
  const float threshold = plane.threshold;
  for (int i = 0; i < inCount; ++i) in[i].clipDist = PlaneDistance(plane, in[i]);
  int m = 0;
  for (int i = 0; i < inCount; ++i) {
    const bool closing = i == inCount - 1;
    const int j = closing ? 0 : i + 1;
    const float di = in[i].clipDist;
    const float dj = in[j].clipDist;
    if (di >= threshold && m < outCapacity) out[m++] = in[i];
    if ((di - threshold >= 0) != (dj - threshold >= 0) && m < outCapacity) {
      // The closing edge is interpolated from corner 0 toward corner n-1.
      if (closing) {
        const float t = (dj - threshold) / (dj - di);
        Crossing(in[0], in[i], t, out[m++]);
      } else {
        const float t = (di - threshold) / (di - dj);
        Crossing(in[i], in[j], t, out[m++]);
      }
    }
  }
  outCount = m;
}

// Plane indices: 0 left, 1 right, 2 top, 3 bottom, 4 near.
static constexpr int CLIP_ORDER[5] = {4, 1, 2, 3, 0};

int ClipTriangle(const ClipPlane* planes, const RenderTriangle& triangle, RenderVertex* out) {
  // Five passes alternate between the scratch and out, ending in out.
  RenderVertex scratch[CLIP_MAX_CORNERS];
  RenderVertex* buffers[2] = {scratch, out};
  scratch[0] = triangle.v[0];
  scratch[1] = triangle.v[1];
  scratch[2] = triangle.v[2];
  int count = 3;
  int current = 0;
  for (int plane : CLIP_ORDER) {
    int outCount = 0;
    ClipPolygon(planes[plane], buffers[current], count, buffers[current ^ 1], outCount);
    current ^= 1;
    count = outCount;
  }
  return count;
}

bool InsideAllPlanesScalar(const ClipPlane* planes, const RenderTriangle& triangle,
                           float leftDistance[3]) {
  for (int k = 0; k < 3; ++k) {
    // Positive tests, so that NaN is outside.
    const RenderVertex& v = triangle.v[k];
    leftDistance[k] = PlaneDistance(planes[0], v);
    const bool inside = PlaneDistance(planes[4], v) >= planes[4].threshold &&
                        PlaneDistance(planes[1], v) >= planes[1].threshold &&
                        PlaneDistance(planes[2], v) >= planes[2].threshold &&
                        PlaneDistance(planes[3], v) >= planes[3].threshold &&
                        leftDistance[k] >= planes[0].threshold;
    if (!inside) return false;
  }
  return true;
}

bool InsideAllPlanes(const ClipPlane* planes, const RenderTriangle& triangle,
                     float leftDistance[3]) {
#if !QV_SIMD_SSE2
  return InsideAllPlanesScalar(planes, triangle, leftDistance);
#else
  // Lane i holds side plane i (left, right, top, bottom); the near plane is tested alone.
  const __m128 nx = _mm_setr_ps(planes[0].nx, planes[1].nx, planes[2].nx, planes[3].nx);
  const __m128 ny = _mm_setr_ps(planes[0].ny, planes[1].ny, planes[2].ny, planes[3].ny);
  const __m128 nz = _mm_setr_ps(planes[0].nz, planes[1].nz, planes[2].nz, planes[3].nz);
  const __m128 threshold = _mm_setr_ps(planes[0].threshold, planes[1].threshold,
                                       planes[2].threshold, planes[3].threshold);
  const ClipPlane& nearPlane = planes[4];
  bool inside = true;
  for (int k = 0; k < 3; ++k) {
    const RenderVertex& v = triangle.v[k];
    // nz*z + ny*y + nx*x, summed in PlaneDistance's order.
    const __m128 d = _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(nz, _mm_set1_ps(v.z)), _mm_mul_ps(ny, _mm_set1_ps(v.y))),
        _mm_mul_ps(nx, _mm_set1_ps(v.x)));
    leftDistance[k] = _mm_cvtss_f32(d);
    inside = inside && _mm_movemask_ps(_mm_cmpge_ps(d, threshold)) == 0xF &&
             PlaneDistance(nearPlane, v) >= nearPlane.threshold;
  }
  return inside;
#endif
}
