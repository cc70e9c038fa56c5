#pragma once

namespace mirelo {

enum SHInterpolationType {
  kIT_Linear = 0,
  kIT_SCurve = 1,
  kIT_Exponential = 2,
};

// A value moving from start to end as t goes from 0 to 1.
class SHFloatInterpolator {
 public:
  SHFloatInterpolator(int type, float start, float end) : interpolationType(type), start(start), end(end) {}
  // t at or beyond 1 (or not a number) gives the end value.
  float interpolate(float t) const;

  int interpolationType;
  float start;
  float end;
};

}  // namespace mirelo
