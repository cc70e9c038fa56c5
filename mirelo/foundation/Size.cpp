/*
 * Compares sizes within kMathEpsilon per axis.
 */
#include "mirelo/foundation/Size.h"

#include <cmath>

#include "mirelo/foundation/MathTolerance.h"

namespace mirelo {

bool Size::equals(const Size& s) const {
  // A difference exactly equal to kMathEpsilon counts as unequal.
  return std::fabs(width - s.width) < kMathEpsilon && std::fabs(height - s.height) < kMathEpsilon;
}

}  // namespace mirelo
