#pragma once

#include "mirelo/foundation/Ref.h"

namespace mirelo {

// One accelerometer sample: the three axes in g and the time it was taken, in seconds.
// Events carry samples by value, so a copy is a fresh object with its own reference count.
class Acceleration : public Ref {
 public:
  Acceleration() = default;
  Acceleration(double ax, double ay, double az, double time) : x(ax), y(ay), z(az), timestamp(time) {}
  Acceleration(const Acceleration& other)
      : Ref(), x(other.x), y(other.y), z(other.z), timestamp(other.timestamp) {}
  Acceleration& operator=(const Acceleration& other) {
    x = other.x;
    y = other.y;
    z = other.z;
    timestamp = other.timestamp;
    return *this;
  }

  double x = 0;
  double y = 0;
  double z = 0;
  double timestamp = 0;
};

}  // namespace mirelo
