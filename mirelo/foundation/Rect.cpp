#include "mirelo/foundation/Rect.h"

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

}  // namespace mirelo
