// The modelview matrix, its helpers, and the point transform that vertex submission applies.
#pragma once

#include <cmath>

#include "base/simd.h"
#include "mesh/mesh.h"
#include "render/render_vertex.h"

// Degrees to radians with 3.14 for pi: a full turn is 6.28 radians, a little short of 2 pi. The
// motion of every object depends on this value, so it stays.
constexpr double DEG_TO_RAD = 3.14 / 180.0;

// 16 floats, row-major (element r, c at 4r + c); points are row vectors, p' = p x M, so the
// translation sits in elements 12, 13 and 14.
struct Matrix4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& operator[](int i) { return m[i]; }
  float operator[](int i) const { return m[i]; }
};

// The renderer's matrices: the current transform and the scratch matrices of the last calls.
struct MatrixState {
  Matrix4 modelview;
  Matrix4 translationScratch;  // the last translation built by Translate
  Matrix4 rotationX;           // the three rotations built by the last Rotate
  Matrix4 rotationY;
  Matrix4 rotationZ;
};

extern MatrixState matrices;

void MatrixReset();

// Each helper writes all 16 elements of m. Translations and the rotations about y and z follow the
// mirrored convention of the geometry stage (y and z of a translation negated).
void MatIdentity(Matrix4& m);
void MatTranslation(Matrix4& m, float x, float y, float z);
void MatRotationX(Matrix4& m, float degrees);
void MatRotationY(Matrix4& m, float degrees);
void MatRotationZ(Matrix4& m, float degrees);
// a := a x b; b may be a itself.
void MatMultiply(Matrix4& a, const Matrix4& b);

// The modelview calls: each appends its matrix on the right of the modelview.
void LoadIdentity();
void Translate(float x, float y, float z);
void Rotate(float ax, float ay, float az);  // about z, then y, then x

// The three per-corner helpers are inline: submission calls them for every corner it transforms.

// (x, y, z, 1) x m into the position fields of v.
inline void TransformPosition(const Matrix4& m, RenderVertex& v, float x, float y, float z) {
  v.x = x * m[0] + y * m[4] + z * m[8] + m[12];
  v.y = x * m[1] + y * m[5] + z * m[9] + m[13];
  v.z = x * m[2] + y * m[6] + z * m[10] + m[14];
}

// (x, y, z, 1) x m into the normal fields of v: the full transform, translation included.
inline void TransformNormal(const Matrix4& m, RenderVertex& v, float x, float y, float z) {
  v.nx = x * m[0] + y * m[4] + z * m[8] + m[12];
  v.ny = x * m[1] + y * m[5] + z * m[9] + m[13];
  v.nz = x * m[2] + y * m[6] + z * m[10] + m[14];
}

// Scales the normal fields of v by 1 / their length.
inline void NormalizeNormal(RenderVertex& v) {
  const float scale = 1.0f / std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz);
  v.nx *= scale;
  v.ny *= scale;
  v.nz *= scale;
}

// The three corners of a triangle through m: positions (x, y, z, 1) x m, normals (100 n, 1) x m
// then scaled to unit length, into the position and normal fields of out. Other fields are left
// as they are. TransformCorners is the SSE2 form where the build has it, else the scalar one; the
// SSE2 form runs the corners side by side with the same operations in the same order and gives
// identical bits.
void TransformCorners(const Matrix4& m, const float position[3][3], const float normal[3][3],
                      RenderVertex* out);
void TransformCornersScalar(const Matrix4& m, const float position[3][3],
                            const float normal[3][3], RenderVertex* out);

// The same transform for count mesh vertices at once, each vertex once: out[i] gets the position
// and normal fields that TransformCornersScalar gives a corner with the position and normal of
// in[i]. Other fields of out are left as they are. TransformVertices picks as TransformCorners
// does; the SSE2 form runs four vertices side by side with the operations of TransformCornersSse2
// and gives identical bits.
void TransformVertices(const Matrix4& m, const MeshVertex* in, int count, RenderVertex* out);
void TransformVerticesScalar(const Matrix4& m, const MeshVertex* in, int count, RenderVertex* out);

#if QV_SIMD_SSE2
void TransformCornersSse2(const Matrix4& m, const float position[3][3], const float normal[3][3],
                          RenderVertex* out);
void TransformVerticesSse2(const Matrix4& m, const MeshVertex* in, int count, RenderVertex* out);
#endif
