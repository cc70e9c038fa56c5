#pragma once

#include <array>

#include "mirelo/foundation/Plane.h"

namespace mirelo {

// The six planes that bound what a camera sees, and whether the near and far planes take part in a
// visibility test.
struct Frustum {
  std::array<Plane, 6> planes{};
  bool clipZ = true;
};

}  // namespace mirelo
