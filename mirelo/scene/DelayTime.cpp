/*
 * Creates autoreleased waiting actions: a copy and a reverse are each a fresh delay of the same
 * duration, and update changes nothing.
 */
#include "mirelo/scene/DelayTime.h"

#include <new>

namespace mirelo {

DelayTime* DelayTime::create(float duration) {
  auto* action = new (std::nothrow) DelayTime();
  if (action == nullptr) return nullptr;
  action->initWithDuration(duration);
  action->autorelease();
  return action;
}

DelayTime* DelayTime::clone() const {
  return create(duration_);
}

DelayTime* DelayTime::reverse() const {
  return create(duration_);
}

void DelayTime::update(float /*t*/) {}

}  // namespace mirelo
