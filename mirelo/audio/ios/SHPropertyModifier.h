#pragma once

#include "mirelo/audio/ios/SHFloatInterpolator.h"

namespace mirelo {

// Moves one property of a target from a start to an end value as modify is called with t from 0 to 1,
// and can stop the target at the end. Targets are not owned and must outlive the modifier.
class SHPropertyModifier {
 public:
  SHPropertyModifier(int interpolationType, float startValue, float endValue)
      : interpolator_(interpolationType, startValue, endValue) {}
  virtual ~SHPropertyModifier() = default;

  void modify(float t);
  float startValue() const { return interpolator_.start; }
  void setStartValue(float value) { interpolator_.start = value; }
  float endValue() const { return interpolator_.end; }
  void setEndValue(float value) { interpolator_.end = value; }
  bool stopTargetWhenComplete = false;

 protected:
  virtual void setTargetProperty(float value) = 0;
  virtual void stopTarget() = 0;

 private:
  SHFloatInterpolator interpolator_;
};

}  // namespace mirelo
