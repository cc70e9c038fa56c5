/*
 * Builds scale-to actions: the factories store end scales through make, startWithTarget turns them
 * into per-axis deltas from the target's current scale, and update sets start plus delta times t
 * on each axis.
 */
#include "mirelo/scene/ScaleTo.h"

#include <new>

#include "mirelo/scene/Node.h"

namespace mirelo {

ScaleTo* ScaleTo::make(float duration, float endX, float endY, float endZ) {
  auto* action = new (std::nothrow) ScaleTo();
  if (action == nullptr) return nullptr;
  action->initWithDuration(duration);
  action->endX_ = endX;
  action->endY_ = endY;
  action->endZ_ = endZ;
  action->autorelease();
  return action;
}

ScaleTo* ScaleTo::create(float duration, float scale) {
  return make(duration, scale, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
  // The two-axis form ends Z at 1, not at the target's current Z.
  return make(duration, scaleX, scaleY, 1);
}

ScaleTo* ScaleTo::clone() const {
  return make(duration_, endX_, endY_, endZ_);
}

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target == nullptr) return;
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
  startZ_ = target->getScaleZ();
  // Deltas are fixed at start: from scale 2 to end 0.5 the delta is -1.5, and t 0.5 gives 1.25.
  deltaX_ = endX_ - startX_;
  deltaY_ = endY_ - startY_;
  deltaZ_ = endZ_ - startZ_;
}

void ScaleTo::update(float t) {
  if (target_ == nullptr) return;
  target_->setScaleX(startX_ + deltaX_ * t);
  target_->setScaleY(startY_ + deltaY_ * t);
  target_->setScaleZ(startZ_ + deltaZ_ * t);
}

}  // namespace mirelo
