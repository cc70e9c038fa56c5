/*
 * Provides cross product, subtraction, length and in-place normalization for Vec3; the cross
 * product is delegated to MatrixKernels.
 */
#include "mirelo/foundation/Vec3.h"

#include <cmath>

#include "mirelo/foundation/MathTolerance.h"
#include "mirelo/foundation/MatrixKernels.h"

namespace mirelo {

void Vec3::cross(const Vec3& a, const Vec3& b, Vec3* dst) {
  MatrixKernels::crossVec3(a, b, dst);
}

void Vec3::subtract(const Vec3& a, const Vec3& b, Vec3* dst) {
  // Each component is read from a and b before dst writes it, so dst may alias either one.
  dst->x = a.x - b.x;
  dst->y = a.y - b.y;
  dst->z = a.z - b.z;
}

float Vec3::length() const {
  return std::sqrt(x * x + y * y + z * z);
}

void Vec3::normalize() {
  float n = x * x + y * y + z * z;
  if (n == 1.0f) return;
  n = std::sqrt(n);
  if (n < kMathTiny) return;
  *this *= 1.0f / n;
}

}  // namespace mirelo
