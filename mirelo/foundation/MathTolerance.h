#pragma once

#include <cfloat>

namespace mirelo {

// The two tolerances every maths type shares. Equality of positions, sizes and rectangles allows one float
// epsilon per component; lengths, scales and determinants at or below the tiny value are treated as zero
// so that normalising or inverting never divides by (almost) nothing.
inline constexpr float kMathEpsilon = FLT_EPSILON;
inline constexpr float kMathTiny = 2e-37f;

}  // namespace mirelo
