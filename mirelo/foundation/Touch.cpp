/*
 * Tracks a touch's start, current and previous points. One converter function, shared by every
 * Touch, maps those points to GL coordinates.
 */
#include "mirelo/foundation/Touch.h"

namespace mirelo {

namespace {
Touch::LocationConverter gLocationConverter = nullptr;
}  // namespace

void Touch::setLocationConverter(LocationConverter converter) {
  gLocationConverter = converter;
}

void Touch::setTouchInfo(int32_t id, float x, float y) {
  id_ = id;
  prevPoint_ = point_;
  point_ = Vec2(x, y);
  if (!startPointCaptured_) {
    startPoint_ = point_;
    // On the first call, previous equals current, so the first move's delta is zero.
    prevPoint_ = point_;
    startPointCaptured_ = true;
  }
}

Vec2 Touch::getLocation() const {
  return gLocationConverter ? gLocationConverter(point_) : point_;
}

}  // namespace mirelo
