#include "mirelo/foundation/MatrixKernels.h"

#include <cstring>

namespace mirelo {

namespace {

// Four floats in one vector register (SSE on x86-64, NEON on ARM); the compiler picks the instructions.
typedef float Float4 __attribute__((vector_size(16)));

inline Float4 load(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void store(float* p, Float4 v) {
  std::memcpy(p, &v, sizeof v);
}

inline Float4 splat(float s) {
  return Float4{s, s, s, s};
}

// m x (x, y, z, w): a multiply-add of the four columns.
inline Float4 combineColumns(const Float4 c[4], float x, float y, float z, float w) {
  return c[0] * splat(x) + c[1] * splat(y) + c[2] * splat(z) + c[3] * splat(w);
}

}  // namespace

void MatrixKernels::multiplyMatrix(const float* m1, const float* m2, float* dst) {
  const Float4 a[4] = {load(m1), load(m1 + 4), load(m1 + 8), load(m1 + 12)};
  float b[16];
  std::memcpy(b, m2, sizeof b);
  Float4 r[4];
  for (int col = 0; col < 4; ++col) {
    r[col] = combineColumns(a, b[col * 4], b[col * 4 + 1], b[col * 4 + 2], b[col * 4 + 3]);
  }
  for (int col = 0; col < 4; ++col) store(dst + col * 4, r[col]);
}

void MatrixKernels::multiplyMatrixScalar(const float* m, float scalar, float* dst) {
  const Float4 s = splat(scalar);
  const Float4 r[4] = {load(m) * s, load(m + 4) * s, load(m + 8) * s, load(m + 12) * s};
  for (int col = 0; col < 4; ++col) store(dst + col * 4, r[col]);
}

void MatrixKernels::transposeMatrix(const float* m, float* dst) {
  float t[16];
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) t[row * 4 + col] = m[col * 4 + row];
  }
  std::memcpy(dst, t, sizeof t);
}

void MatrixKernels::transformVec4ToVec3(const float* m, float x, float y, float z, float w, Vec3* dst) {
  const Float4 c[4] = {load(m), load(m + 4), load(m + 8), load(m + 12)};
  const Float4 r = combineColumns(c, x, y, z, w);
  dst->x = r[0];
  dst->y = r[1];
  dst->z = r[2];
}

void MatrixKernels::transformVec4(const float* m, const Vec4& v, Vec4* dst) {
  const Float4 c[4] = {load(m), load(m + 4), load(m + 8), load(m + 12)};
  const Float4 r = combineColumns(c, v.x, v.y, v.z, v.w);
  dst->set(r[0], r[1], r[2], r[3]);
}

void MatrixKernels::crossVec3(const Vec3& a, const Vec3& b, Vec3* dst) {
  const float x = a.y * b.z - a.z * b.y;
  const float y = a.z * b.x - a.x * b.z;
  const float z = a.x * b.y - a.y * b.x;
  dst->x = x;
  dst->y = y;
  dst->z = z;
}

}  // namespace mirelo
