/*
 * Provides length, normalization and tolerance comparison for Vec2. Normalizing divides by the
 * square root of the squared length, so (3, 4) becomes (0.6, 0.8).
 */
#include "mirelo/foundation/Vec2.h"

#include <cmath>

#include "mirelo/foundation/MathTolerance.h"

namespace mirelo {

float Vec2::length() const {
  return std::sqrt(x * x + y * y);
}

Vec2 Vec2::getNormalized() const {
  Vec2 v(*this);
  float n = x * x + y * y;
  if (n == 1.0f) return v;
  n = std::sqrt(n);
  if (n < kMathTiny) return v;
  v *= 1.0f / n;
  return v;
}

bool Vec2::equals(const Vec2& v) const {
  return std::fabs(x - v.x) < kMathEpsilon && std::fabs(y - v.y) < kMathEpsilon;
}

}  // namespace mirelo
