/*
 * Compares, point-tests and intersects axis-aligned rectangles, all through their min and max
 * edges.
 */
#include "mirelo/foundation/Rect.h"

#include <algorithm>
#include <cmath>

#include "mirelo/foundation/MathTolerance.h"

namespace mirelo {

bool Rect::equals(const Rect& r) const {
  return origin.equals(r.origin) && std::fabs(size.width - r.size.width) < kMathEpsilon &&
         std::fabs(size.height - r.size.height) < kMathEpsilon;
}

bool Rect::containsPoint(const Vec2& p) const {
  return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

Rect overlapRect(const Rect& a, const Rect& b) {
  const float x = std::max(a.origin.x, b.origin.x);
  const float y = std::max(a.origin.y, b.origin.y);
  const float right = std::min(a.getMaxX(), b.getMaxX());
  const float top = std::min(a.getMaxY(), b.getMaxY());
  // Example: a = (0, 0, 10, 10) and b = (5, 5, 10, 10) give (5, 5, 5, 5); with b at (20, 0) the
  // width right - x = 10 - 20 = -10 is clamped to 0.
  return Rect(x, y, std::max(0.0f, right - x), std::max(0.0f, top - y));
}

}  // namespace mirelo
