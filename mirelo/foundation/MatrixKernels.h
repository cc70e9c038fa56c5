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
  // Every element of m times scalar.
  static void multiplyMatrixScalar(const float* m, float scalar, float* dst);
  static void transposeMatrix(const float* m, float* dst);
  // dst = the x, y and z of m x (x, y, z, w).
  static void transformVec4ToVec3(const float* m, float x, float y, float z, float w, Vec3* dst);
  // dst = m x v.
  static void transformVec4(const float* m, const Vec4& v, Vec4* dst);
  // dst = a x b.
  static void crossVec3(const Vec3& a, const Vec3& b, Vec3* dst);
  // Puts count points through m: the three floats of each source point, stride bytes after the one before,
  // give the x, y and z of m x (x, y, z, 1) at the same place in dst. dst may be the source; it is only
  // written, never read (it may be memory mapped for writing).
  static void transformPoints(const float* m, const float* points, float* dst, int count, std::size_t stride);
  // Whether the rectangle from (0, 0) to (width, height) in the plane z = 0, put through projection x
  // transform, reaches into the clip volume's x and y range. A corner at or behind the eye (w not above
  // 0) has no place on the screen: the answer is then yes, and the GL's own clipping decides.
  static bool rectReachesClipVolume(const float* projection, const float* transform, float width,
                                    float height);
};

}  // namespace mirelo
