/*
 * For t below 1, linear is the default, the S-curve uses smoothstep 3t²−2t³, and exponential uses
 * the ease-in 2^(10(t−1)) when rising or the ease-out 1−2^(−10t) otherwise.
 */
#include "mirelo/audio/ios/SHFloatInterpolator.h"

#include <cmath>

namespace mirelo {

float SHFloatInterpolator::interpolate(float t) const {
  if (!(t < 1.0f)) return end;
  switch (interpolationType) {
    case kIT_SCurve:
      return start + (end - start) * (t * t * (3.0f - 2.0f * t));
    case kIT_Exponential:
      if (end > start) {
        if (t == 0.0f) return start;
        return start + (std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f) * (end - start);
      }
      return start + (end - start) * (1.0f - std::pow(2.0f, -10.0f * t));
    default:
      return start + (end - start) * t;
  }
}

}  // namespace mirelo
