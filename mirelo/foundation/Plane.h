#pragma once

#include "mirelo/foundation/Vec3.h"

namespace mirelo {

// A plane as its normal and its signed distance from the origin along that normal.
struct Plane {
  Vec3 normal{0.0f, 0.0f, 1.0f};
  float distance = 0.0f;
};

}  // namespace mirelo
