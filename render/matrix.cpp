// The modelview matrix, its helpers, and the point transform that vertex submission applies.
#include "render/matrix.h"

#include <cmath>
#include <cstddef>

#if QV_SIMD_SSE2
#include <emmintrin.h>
#endif

MatrixState matrices;

void MatrixReset() { matrices = MatrixState{}; }

void MatIdentity(Matrix4& m) { m = Matrix4{}; }

void MatTranslation(Matrix4& m, float x, float y, float z) {
  m = Matrix4{};
  m[12] = x;
  m[13] = -y;
  m[14] = -z;
}

// The angle products are doubles (DEG_TO_RAD is one); only the sines and cosines become floats.
void MatRotationX(Matrix4& m, float degrees) {
  const double theta = degrees * DEG_TO_RAD;
  const float c = float(std::cos(theta));
  const float s = float(std::sin(theta));
  m = Matrix4{{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}};
}

void MatRotationY(Matrix4& m, float degrees) {
  const double theta = -(degrees * DEG_TO_RAD);
  const float c = float(std::cos(theta));
  const float s = float(std::sin(theta));
  m = Matrix4{{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}};
}

void MatRotationZ(Matrix4& m, float degrees) {
  const double theta = -(degrees * DEG_TO_RAD);
  const float c = float(std::cos(theta));
  const float s = float(std::sin(theta));
  m = Matrix4{{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

void MatMultiply(Matrix4& a, const Matrix4& b) {
  Matrix4 t;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      t[4 * r + c] = a[4 * r] * b[c] + a[4 * r + 1] * b[4 + c] + a[4 * r + 2] * b[8 + c] +
                     a[4 * r + 3] * b[12 + c];
    }
  }
  a = t;
}

void LoadIdentity() {
  MatIdentity(matrices.modelview);
  MatIdentity(matrices.translationScratch);
}

void Translate(float x, float y, float z) {
  MatTranslation(matrices.translationScratch, x, y, z);
  MatMultiply(matrices.modelview, matrices.translationScratch);
}

void Rotate(float ax, float ay, float az) {
  MatRotationX(matrices.rotationX, ax);
  MatRotationY(matrices.rotationY, ay);
  MatRotationZ(matrices.rotationZ, az);
  MatMultiply(matrices.modelview, matrices.rotationZ);
  MatMultiply(matrices.modelview, matrices.rotationY);
  MatMultiply(matrices.modelview, matrices.rotationX);
}

void TransformCornersScalar(const Matrix4& m, const float position[3][3],
                            const float normal[3][3], RenderVertex* out) {
  for (int k = 0; k < 3; ++k) {
    RenderVertex& v = out[k];
    TransformPosition(m, v, position[k][0], position[k][1], position[k][2]);
    // The normal goes through the translation too, so far objects' normals lean toward the eye.
    TransformNormal(m, v, normal[k][0] * 100.0f, normal[k][1] * 100.0f, normal[k][2] * 100.0f);
    NormalizeNormal(v);
  }
}

void TransformVerticesScalar(const Matrix4& m, const MeshVertex* in, int count, RenderVertex* out) {
  for (int i = 0; i < count; ++i) {
    const MeshVertex& p = in[i];
    RenderVertex& v = out[i];
    TransformPosition(m, v, p.x, p.y, p.z);
    TransformNormal(m, v, p.nx * 100.0f, p.ny * 100.0f, p.nz * 100.0f);
    NormalizeNormal(v);
  }
}

#if QV_SIMD_SSE2
// Lane k holds corner k; the fourth lane carries ones and is never stored.
static __m128 Lanes(const float c[3][3], int i) {
  return _mm_setr_ps(c[0][i], c[1][i], c[2][i], 1.0f);
}

// ((x * a + y * b) + z * c) + d, per lane, as the scalar transform sums it.
static __m128 Row(__m128 x, __m128 y, __m128 z, float a, float b, float c, float d) {
  const __m128 xy = _mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(a)), _mm_mul_ps(y, _mm_set1_ps(b)));
  const __m128 s = _mm_add_ps(xy, _mm_mul_ps(z, _mm_set1_ps(c)));
  return _mm_add_ps(s, _mm_set1_ps(d));
}

// Positions and normals of four corners, one field per register: the position through m, the
// normal times 100 through m (translation included) and then scaled to unit length.
struct LaneTransform {
  __m128 x, y, z, nx, ny, nz;
};

static LaneTransform TransformLanes(const Matrix4& m, __m128 px, __m128 py, __m128 pz, __m128 qx, __m128 qy,
                                    __m128 qz) {
  const __m128 hundred = _mm_set1_ps(100.0f);
  qx = _mm_mul_ps(qx, hundred);
  qy = _mm_mul_ps(qy, hundred);
  qz = _mm_mul_ps(qz, hundred);
  LaneTransform r;
  r.x = Row(px, py, pz, m[0], m[4], m[8], m[12]);
  r.y = Row(px, py, pz, m[1], m[5], m[9], m[13]);
  r.z = Row(px, py, pz, m[2], m[6], m[10], m[14]);
  const __m128 tx = Row(qx, qy, qz, m[0], m[4], m[8], m[12]);
  const __m128 ty = Row(qx, qy, qz, m[1], m[5], m[9], m[13]);
  const __m128 tz = Row(qx, qy, qz, m[2], m[6], m[10], m[14]);
  const __m128 lengthSquared =
      _mm_add_ps(_mm_add_ps(_mm_mul_ps(tx, tx), _mm_mul_ps(ty, ty)), _mm_mul_ps(tz, tz));
  const __m128 scale = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(lengthSquared));
  r.nx = _mm_mul_ps(tx, scale);
  r.ny = _mm_mul_ps(ty, scale);
  r.nz = _mm_mul_ps(tz, scale);
  return r;
}

void TransformCornersSse2(const Matrix4& m, const float position[3][3], const float normal[3][3],
                          RenderVertex* out) {
  const LaneTransform t = TransformLanes(m, Lanes(position, 0), Lanes(position, 1), Lanes(position, 2),
                                         Lanes(normal, 0), Lanes(normal, 1), Lanes(normal, 2));
  alignas(16) float x[4], y[4], z[4], nx[4], ny[4], nz[4];
  _mm_store_ps(x, t.x);
  _mm_store_ps(y, t.y);
  _mm_store_ps(z, t.z);
  _mm_store_ps(nx, t.nx);
  _mm_store_ps(ny, t.ny);
  _mm_store_ps(nz, t.nz);
  for (int k = 0; k < 3; ++k) {
    RenderVertex& v = out[k];
    v.x = x[k], v.y = y[k], v.z = z[k];
    v.nx = nx[k], v.ny = ny[k], v.nz = nz[k];
  }
}

// Four vertices: lane k holds in[k]. The two 4 x 4 transposes turn the records (x, y, z, nx) and
// (ny, nz, lu, lv) into one register per field.
static void TransformFourVertices(const Matrix4& m, const MeshVertex* in, RenderVertex* out) {
  static_assert(sizeof(MeshVertex) == 8 * sizeof(float), "MeshVertex is eight packed floats");
  static_assert(offsetof(RenderVertex, nx) == offsetof(RenderVertex, x) + 3 * sizeof(float) &&
                    offsetof(RenderVertex, nz) == offsetof(RenderVertex, ny) + sizeof(float),
                "the stores below write x, y, z, nx and ny, nz as runs");
  const float* f = &in[0].x;
  __m128 px = _mm_loadu_ps(f), py = _mm_loadu_ps(f + 8), pz = _mm_loadu_ps(f + 16),
         qx = _mm_loadu_ps(f + 24);
  _MM_TRANSPOSE4_PS(px, py, pz, qx);
  __m128 qy = _mm_loadu_ps(f + 4), qz = _mm_loadu_ps(f + 12), r2 = _mm_loadu_ps(f + 20),
         r3 = _mm_loadu_ps(f + 28);
  _MM_TRANSPOSE4_PS(qy, qz, r2, r3);
  const LaneTransform t = TransformLanes(m, px, py, pz, qx, qy, qz);
  __m128 x = t.x, y = t.y, z = t.z, nx = t.nx;
  const __m128 ny = t.ny, nz = t.nz;
  // x, y, z, nx are adjacent fields of RenderVertex, and so are ny, nz.
  _MM_TRANSPOSE4_PS(x, y, z, nx);
  _mm_storeu_ps(&out[0].x, x);
  _mm_storeu_ps(&out[1].x, y);
  _mm_storeu_ps(&out[2].x, z);
  _mm_storeu_ps(&out[3].x, nx);
  const __m128 low = _mm_unpacklo_ps(ny, nz);
  const __m128 high = _mm_unpackhi_ps(ny, nz);
  _mm_storel_pi(reinterpret_cast<__m64*>(&out[0].ny), low);
  _mm_storeh_pi(reinterpret_cast<__m64*>(&out[1].ny), low);
  _mm_storel_pi(reinterpret_cast<__m64*>(&out[2].ny), high);
  _mm_storeh_pi(reinterpret_cast<__m64*>(&out[3].ny), high);
}

void TransformVerticesSse2(const Matrix4& m, const MeshVertex* in, int count, RenderVertex* out) {
  int i = 0;
  for (; i + 4 <= count; i += 4) TransformFourVertices(m, in + i, out + i);
  if (i == count) return;
  // The last one to three vertices go through padded copies; the padding lanes are not stored.
  MeshVertex tail[4];
  RenderVertex tailOut[4];
  for (int k = 0; i + k < count; ++k) tail[k] = in[i + k];
  TransformFourVertices(m, tail, tailOut);
  for (int k = 0; i + k < count; ++k) {
    RenderVertex& v = out[i + k];
    v.x = tailOut[k].x, v.y = tailOut[k].y, v.z = tailOut[k].z;
    v.nx = tailOut[k].nx, v.ny = tailOut[k].ny, v.nz = tailOut[k].nz;
  }
}
#endif

void TransformCorners(const Matrix4& m, const float position[3][3], const float normal[3][3],
                      RenderVertex* out) {
#if QV_SIMD_SSE2
  TransformCornersSse2(m, position, normal, out);
#else
  TransformCornersScalar(m, position, normal, out);
#endif
}

void TransformVertices(const Matrix4& m, const MeshVertex* in, int count, RenderVertex* out) {
#if QV_SIMD_SSE2
  TransformVerticesSse2(m, in, count, out);
#else
  TransformVerticesScalar(m, in, count, out);
#endif
}
