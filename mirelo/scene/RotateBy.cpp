/*
 * Builds rotate-by actions and plays them: every factory goes through make, startWithTarget
 * records the target's current angles, and update sets those recorded angles plus the delta scaled
 * by progress t.
 */
#include "mirelo/scene/RotateBy.h"

#include <new>

#include "mirelo/scene/Node.h"

namespace mirelo {

RotateBy* RotateBy::make(float duration, bool is3D, const Vec3& delta) {
  auto* action = new (std::nothrow) RotateBy();
  if (action == nullptr) return nullptr;
  action->initWithDuration(duration);
  action->is3D_ = is3D;
  action->deltaAngle_ = delta;
  action->autorelease();
  return action;
}

RotateBy* RotateBy::create(float duration, float angle) {
  // One angle fills both skew components, so when the target's two skew angles also match, update
  // takes the single setRotation path.
  return make(duration, false, Vec3(angle, angle, 0));
}

RotateBy* RotateBy::create(float duration, float angleX, float angleY) {
  return make(duration, false, Vec3(angleX, angleY, 0));
}

RotateBy* RotateBy::create(float duration, const Vec3& angles) {
  return make(duration, true, angles);
}

RotateBy* RotateBy::clone() const {
  return make(duration_, is3D_, deltaAngle_);
}

RotateBy* RotateBy::reverse() const {
  Vec3 negated = deltaAngle_;
  // Only the delta is negated; the start angles are recorded again when the reversed action
  // starts, so it turns back from wherever the target is then.
  negated.negate();
  return make(duration_, is3D_, negated);
}

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // With no target the start angles keep their previous values, and update does nothing.
  if (target == nullptr) return;
  if (is3D_) {
    startAngle_ = target->getRotation3D();
  } else {
    startAngle_ = Vec3(target->getRotationSkewX(), target->getRotationSkewY(), 0);
  }
}

void RotateBy::update(float t) {
  if (target_ == nullptr) return;
  if (is3D_) {
    target_->setRotation3D(Vec3(startAngle_.x + deltaAngle_.x * t, startAngle_.y + deltaAngle_.y * t,
                                startAngle_.z + deltaAngle_.z * t));
  } else if (startAngle_.x == startAngle_.y && deltaAngle_.x == deltaAngle_.y) {
    target_->setRotation(startAngle_.x + deltaAngle_.x * t);
  } else {
    target_->setRotationSkewX(startAngle_.x + deltaAngle_.x * t);
    target_->setRotationSkewY(startAngle_.y + deltaAngle_.y * t);
  }
}

}  // namespace mirelo
