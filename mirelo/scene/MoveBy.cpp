#include "mirelo/scene/MoveBy.h"

#include <new>

#include "mirelo/scene/Node.h"

namespace mirelo {

MoveBy* MoveBy::create(float duration, const Vec3& delta) {
  auto* action = new (std::nothrow) MoveBy();
  if (action == nullptr) return nullptr;
  action->initWithDuration(duration, delta);
  action->autorelease();
  return action;
}

bool MoveBy::initWithDuration(float duration, const Vec3& delta) {
  ActionInterval::initWithDuration(duration);
  delta_ = delta;
  return true;
}

MoveBy* MoveBy::clone() const {
  return create(duration_, delta_);
}

MoveBy* MoveBy::reverse() const {
  Vec3 negated = delta_;
  negated.negate();
  return create(duration_, negated);
}

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target == nullptr) return;
  startPosition_ = target->getPosition3D();
  previousPosition_ = startPosition_;
}

void MoveBy::update(float t) {
  if (target_ == nullptr) return;
  // What moved the node since the last update joins the path. The difference is taken first: where
  // nothing else moved the node it is exactly 0, and the start stays exact frame after frame.
  Vec3 moved = target_->getPosition3D();
  moved -= previousPosition_;
  startPosition_ += moved;
  const Vec3 next(startPosition_.x + delta_.x * t, startPosition_.y + delta_.y * t,
                  startPosition_.z + delta_.z * t);
  target_->setPosition3D(next);
  previousPosition_ = next;
}

}  // namespace mirelo
