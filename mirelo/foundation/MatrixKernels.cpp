#include "mirelo/foundation/MatrixKernels.h"

#include <cmath>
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

// The lane masks that comparing two Float4 gives: all bits set where true.
typedef int Int4 __attribute__((vector_size(16)));

inline bool all(Int4 mask) {
  return (mask[0] & mask[1] & mask[2] & mask[3]) != 0;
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

bool MatrixKernels::multiplyScaleTranslation(const float* m1, const float* m2, float* dst) {
  const Float4 b[4] = {load(m2), load(m2 + 4), load(m2 + 8), load(m2 + 12)};
  // Off the diagonal of the upper 3 x 3 and along the bottom row: zeros, then a one in the corner.
  const Float4 zero = splat(0);
  const Int4 offDiagonal = (__builtin_shufflevector(b[0], b[1], 1, 2, 3, 4) == zero) &
                           (__builtin_shufflevector(b[1], b[2], 2, 3, 4, 5) == zero) &
                           (__builtin_shufflevector(b[2], b[3], 3, 7, 7, 7) == Float4{0, 1, 1, 1});
  if (!all(offDiagonal)) return false;
  const Float4 a[4] = {load(m1), load(m1 + 4), load(m1 + 8), load(m1 + 12)};
  // The fourth column as multiplyMatrix sums it, so that both give the same bits.
  const Float4 r[4] = {a[0] * splat(b[0][0]), a[1] * splat(b[1][1]), a[2] * splat(b[2][2]),
                       combineColumns(a, b[3][0], b[3][1], b[3][2], 1.0f)};
  for (int col = 0; col < 4; ++col) store(dst + col * 4, r[col]);
  return true;
}

void MatrixKernels::scaleTranslation(float sx, float sy, float sz, float tx, float ty, float tz, float* dst) {
  store(dst, Float4{sx, 0, 0, 0});
  store(dst + 4, Float4{0, sy, 0, 0});
  store(dst + 8, Float4{0, 0, sz, 0});
  store(dst + 12, Float4{tx, ty, tz, 1});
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

namespace {

// One record of transformRecords. With the stride known here, the rest of the record is read first (the
// two records may be one), the transformed position goes out as one vector whose fourth lane lands on the
// rest's first word, and the rest follows over it. kStride 0 stands for a stride known only at run time.
template <std::size_t kStride>
inline void transformRecord(const Float4 c[4], const unsigned char* from, unsigned char* to,
                            std::size_t stride) {
  if constexpr (kStride >= 16) {
    // Three single loads: the compiler turns a copy of all three into moves through the stack.
    float x, y, z;
    std::memcpy(&x, from, sizeof x);
    std::memcpy(&y, from + 4, sizeof y);
    std::memcpy(&z, from + 8, sizeof z);
    const Float4 r = combineColumns(c, x, y, z, 1.0f);
    unsigned char rest[kStride - 12];
    std::memcpy(rest, from + 12, sizeof rest);
    store(reinterpret_cast<float*>(to), r);
    std::memcpy(to + 12, rest, sizeof rest);
  } else {
    float p[3];
    std::memcpy(p, from, sizeof p);
    const Float4 r = combineColumns(c, p[0], p[1], p[2], 1.0f);
    p[0] = r[0];
    p[1] = r[1];
    p[2] = r[2];
    std::memcpy(to, p, sizeof p);
    if (from != to) std::memcpy(to + 12, from + 12, stride - 12);
  }
}

template <std::size_t kStride>
void transformRecordsOf(const Float4 c[4], const unsigned char* from, unsigned char* to, int count,
                        std::size_t stride) {
  for (int i = 0; i < count; ++i, from += stride, to += stride) transformRecord<kStride>(c, from, to, stride);
}

}  // namespace

void MatrixKernels::transformRecords(const float* m, const void* source, void* dst, int count,
                                     std::size_t stride) {
  const Float4 c[4] = {load(m), load(m + 4), load(m + 8), load(m + 12)};
  const auto* from = static_cast<const unsigned char*>(source);
  auto* to = static_cast<unsigned char*>(dst);
  // The renderer's vertices (position, colour, texture coordinates) get a loop of their own size.
  if (stride == 24) {
    transformRecordsOf<24>(c, from, to, count, stride);
  } else {
    transformRecordsOf<0>(c, from, to, count, stride);
  }
}

bool MatrixKernels::rectReachesClipVolume(const float* projection, const float* transform, float width,
                                          float height) {
  const Float4 p[4] = {load(projection), load(projection + 4), load(projection + 8), load(projection + 12)};
  // The corners lie in z = 0 with w = 1: only columns 0, 1 and 3 of projection x transform are needed. A
  // corner (u, v) of the rectangle is at o + u x + v y in clip space.
  const Float4 x = combineColumns(p, transform[0], transform[1], transform[2], transform[3]);
  const Float4 y = combineColumns(p, transform[4], transform[5], transform[6], transform[7]);
  const Float4 o = combineColumns(p, transform[12], transform[13], transform[14], transform[15]);
  // A corner at or behind the eye (or not a number) has no place on the screen: the GL's own clipping
  // decides such a node. w is linear over the rectangle, so its least value is at the corner found by
  // taking each edge's step only where it lowers w.
  // (A compare rather than std::fmin, which is a call into the maths library here; the same answer,
  // not a number included.)
  const float stepW = width * x[3], stepH = height * y[3];
  const float nearest = o[3] + (stepW < 0 ? stepW : 0.0f) + (stepH < 0 ? stepH : 0.0f);
  if (!(nearest > 0)) return true;
  // In normalised coordinates the box must reach below 1 and above -1 on both axes: with every w above 0,
  // some corner with x - w < 0, some with -x - w < 0, and the same for y. Each of the four is linear over
  // the rectangle too, so its least value, one lane each, is found as w's is.
  const Float4 sign = {1, -1, 1, -1};
  const Float4 base = __builtin_shufflevector(o, o, 0, 0, 1, 1) * sign - splat(o[3]);
  const Float4 stepU = (__builtin_shufflevector(x, x, 0, 0, 1, 1) * sign - splat(x[3])) * splat(width);
  const Float4 stepV = (__builtin_shufflevector(y, y, 0, 0, 1, 1) * sign - splat(y[3])) * splat(height);
  const Float4 zero = splat(0);
  const Float4 least = base + (stepU < zero ? stepU : zero) + (stepV < zero ? stepV : zero);
  return all(least < zero);
}

}  // namespace mirelo
