#include "mirelo/scene/RepeatForever.h"

#include <cmath>
#include <new>

namespace mirelo {

RepeatForever* RepeatForever::create(ActionInterval* inner) {
  if (inner == nullptr) return nullptr;
  auto* repeat = new (std::nothrow) RepeatForever();
  if (repeat == nullptr) return nullptr;
  // Its own duration stays 0: nothing ever divides by it.
  inner->retain();
  repeat->inner_ = inner;
  repeat->autorelease();
  return repeat;
}

RepeatForever::~RepeatForever() {
  safeRelease(inner_);
}

RepeatForever* RepeatForever::clone() const {
  return create(inner_->clone());
}

RepeatForever* RepeatForever::reverse() const {
  return create(inner_->reverse());
}

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
  firstTick_ = true;
  inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
  inner_->step(dt);
  if (!inner_->isDone()) return;
  const float innerDuration = inner_->getDuration();
  float overshoot = inner_->getElapsed() - innerDuration;
  // Whole extra passes within one frame are dropped.
  if (overshoot > innerDuration) overshoot = std::fmod(overshoot, innerDuration);
  inner_->startWithTarget(target_);
  // The zero step uses up the restarted pass's first tick, so the overshoot counts as elapsed time.
  inner_->step(0);
  inner_->step(overshoot);
}

}  // namespace mirelo
