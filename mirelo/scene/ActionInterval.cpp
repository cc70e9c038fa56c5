#include "mirelo/scene/ActionInterval.h"

#include <cfloat>

namespace mirelo {

bool ActionInterval::initWithDuration(float duration) {
  duration_ = duration == 0 ? FLT_EPSILON : duration;
  elapsed_ = 0;
  firstTick_ = true;
  return true;
}

bool ActionInterval::isDone() const {
  return elapsed_ >= duration_;
}

void ActionInterval::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  elapsed_ = 0;
  firstTick_ = true;
}

void ActionInterval::step(float dt) {
  // The first step after a start shows progress 0: the frame time that led up to it belongs to
  // the frame before the action existed.
  if (firstTick_) {
    firstTick_ = false;
    elapsed_ = 0;
  } else {
    elapsed_ += dt;
  }
  const float duration = duration_ < FLT_EPSILON ? FLT_EPSILON : duration_;
  float t = elapsed_ / duration;
  if (t >= 1) {
    t = 1;
  } else if (!(t > 0)) {
    t = 0;
  }
  update(t);
}

}  // namespace mirelo
