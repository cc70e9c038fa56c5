#pragma once

#include <cstdint>

#include "mirelo/foundation/Ref.h"
#include "mirelo/foundation/Vec2.h"

namespace mirelo {

// One finger from first contact to release. Points are in view coordinates: design units, origin at
// the top left, y downwards.
class Touch : public Ref {
 public:
  // Converts a point from view coordinates to GL coordinates (origin bottom left, y upwards). The
  // director installs its own conversion; until then points pass through unchanged.
  using LocationConverter = Vec2 (*)(const Vec2& viewPoint);
  static void setLocationConverter(LocationConverter converter);

  Touch() = default;

  // Moves the touch to (x, y); the first call also fixes the start point.
  void setTouchInfo(int32_t id, float x, float y);

  int32_t getId() const { return id_; }
  const Vec2& getStartLocationInView() const { return startPoint_; }
  const Vec2& getLocationInView() const { return point_; }
  const Vec2& getPreviousLocationInView() const { return prevPoint_; }

  // The current point in GL coordinates: what game code and widgets hit-test with.
  Vec2 getLocation() const;

 private:
  int32_t id_ = 0;
  bool startPointCaptured_ = false;
  Vec2 startPoint_;
  Vec2 point_;
  Vec2 prevPoint_;
};

}  // namespace mirelo
