/*
 * Builds moves to a fixed point on top of MoveBy, filling in the delta only when the action starts
 * on a target.
 */
#include "mirelo/scene/MoveTo.h"

#include <new>

#include "mirelo/scene/Node.h"

namespace mirelo {

MoveTo* MoveTo::create(float duration, const Vec2& position) {
  return create(duration, Vec3(position.x, position.y, 0));
}

MoveTo* MoveTo::create(float duration, const Vec3& position) {
  auto* action = new (std::nothrow) MoveTo();
  if (action == nullptr) return nullptr;
  // The zero delta is replaced when the action starts.
  action->initWithDuration(duration, Vec3());
  action->endPosition_ = position;
  action->autorelease();
  return action;
}

MoveTo* MoveTo::clone() const {
  return create(duration_, endPosition_);
}

void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  if (target == nullptr) return;
  // An end of (100,50,0) from a start of (40,10,0) gives a delta of (60,40,0).
  delta_ = endPosition_;
  delta_ -= target->getPosition3D();
}

}  // namespace mirelo
