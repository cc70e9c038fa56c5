/*
 * Below t = 1 the interpolated value is applied; from 1 on, or for NaN, the end value is set and
 * the target is optionally stopped.
 */
#include "mirelo/audio/ios/SHPropertyModifier.h"

namespace mirelo {

void SHPropertyModifier::modify(float t) {
  if (t < 1.0f) {
    setTargetProperty(interpolator_.interpolate(t));
    return;
  }
  setTargetProperty(interpolator_.end);
  if (stopTargetWhenComplete) stopTarget();
}

}  // namespace mirelo
