#pragma once

#include <cstddef>

#include "mirelo/foundation/Vec3.h"
#include "mirelo/foundation/Vec4.h"

namespace mirelo {

// The hot matrix and vector arithmetic, four floats at a time. Matrices are 16 floats in column-major
// order. Every kernel reads all of its inputs before it writes, so dst may alias any input.
class MatrixKernels {
 public:
  // dst = m1 x m2.
  static void multiplyMatrix(const float* m1, const float* m2, float* dst);
  // dst = m1 x m2 where m2 only scales along the axes and translates, as the local transform of a node
  // moved or scaled without rotation or skew does: m1's first three columns scaled and one product for the
  // fourth, the same numbers as multiplyMatrix gives for finite inputs. False, dst untouched, for any
  // other m2.
  static bool multiplyScaleTranslation(const float* m1, const float* m2, float* dst);
  // dst = the matrix that scales by (sx, sy, sz) and then translates by (tx, ty, tz), written a column at a
  // time: a reader that loads a column at once (as multiplyScaleTranslation does) gets it from the store
  // still in flight, where single floats written one by one would make it wait for them to retire.
  static void scaleTranslation(float sx, float sy, float sz, float tx, float ty, float tz, float* dst);
  // Every element of m times scalar.
  static void multiplyMatrixScalar(const float* m, float scalar, float* dst);
  static void transposeMatrix(const float* m, float* dst);
  // dst = the x, y and z of m x (x, y, z, w).
  static void transformVec4ToVec3(const float* m, float x, float y, float z, float w, Vec3* dst);
  // dst = m x v.
  static void transformVec4(const float* m, const Vec4& v, Vec4* dst);
  // dst = a x b.
  static void crossVec3(const Vec3& a, const Vec3& b, Vec3* dst);
  // Copies count records of stride bytes (at least 12, a multiple of 4) from source to dst, each with the
  // three floats at its start, (x, y, z), replaced by the x, y and z of m x (x, y, z, 1); the rest of the
  // record as it is. dst may be source; otherwise the two do not overlap. dst is only written, never read
  // (it may be memory mapped for writing).
  static void transformRecords(const float* m, const void* source, void* dst, int count, std::size_t stride);
  // Whether the rectangle from (0, 0) to (width, height) in the plane z = 0, put through projection x
  // transform, reaches into the clip volume's x and y range. A corner at or behind the eye (w not above
  // 0) has no place on the screen: the answer is then yes, and the GL's own clipping decides.
  static bool rectReachesClipVolume(const float* projection, const float* transform, float width,
                                    float height);
};

}  // namespace mirelo
