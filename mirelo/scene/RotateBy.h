#pragma once

#include "mirelo/foundation/Vec3.h"
#include "mirelo/scene/ActionInterval.h"

namespace mirelo {

// Turns its target by a delta in degrees over its duration. The 2D forms turn the rotation-skew
// angles (x and y of the delta); the 3D form turns the rotation about X, Y and Z.
class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float duration, float angle);
  static RotateBy* create(float duration, float angleX, float angleY);
  static RotateBy* create(float duration, const Vec3& angles);

  RotateBy* clone() const override;
  RotateBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

  bool is3D() const { return is3D_; }
  const Vec3& getDeltaAngle() const { return deltaAngle_; }

 protected:
  RotateBy() = default;
  ~RotateBy() override = default;

 private:
  static RotateBy* make(float duration, bool is3D, const Vec3& delta);

  bool is3D_ = false;
  Vec3 deltaAngle_;
  Vec3 startAngle_;
};

}  // namespace mirelo
