// The modelview matrix, its helpers, and the point transform that vertex submission applies.
#include "render/matrix.h"

#include <cmath>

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
