#include "mirelo/foundation/EventListenerTouchOneByOne.h"

#include <algorithm>
#include <new>

#include "mirelo/foundation/Touch.h"

namespace mirelo {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
  auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
  if (listener && listener->init()) {
    listener->autorelease();
    return listener;
  }
  delete listener;
  return nullptr;
}

bool EventListenerTouchOneByOne::init() {
  return EventListener::init(ListenerKind::TouchOneByOne, LISTENER_ID, nullptr);
}

bool EventListenerTouchOneByOne::hasCallback() const {
  return static_cast<bool>(beganCallback_);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
  EventListenerTouchOneByOne* copy = create();
  if (!copy) return nullptr;
  copy->beganCallback_ = beganCallback_;
  copy->movedCallback_ = movedCallback_;
  copy->endedCallback_ = endedCallback_;
  copy->cancelledCallback_ = cancelledCallback_;
  copy->swallowTouches_ = swallowTouches_;
  // The claims stay with the original: the copy never saw those touches begin, and it starts
  // paused, so it could not follow their later phases anyway.
  return copy;
}

bool EventListenerTouchOneByOne::isClaiming(const Touch* touch) const {
  if (!touch) return false;
  const unsigned int id = touch->getObjectId();
  return std::any_of(claimedTouches_.begin(), claimedTouches_.end(),
                     [&](const ClaimedTouch& c) { return c.touch == touch && c.objectId == id; });
}

void EventListenerTouchOneByOne::claim(const Touch* touch) {
  if (!touch || isClaiming(touch)) return;
  // A stale entry at the same address belongs to a touch that is gone; replace it.
  unclaim(touch);
  claimedTouches_.push_back({touch, touch->getObjectId()});
}

void EventListenerTouchOneByOne::unclaim(const Touch* touch) {
  // By address alone: the live touch owns its address, and any other entry there is stale.
  claimedTouches_.erase(std::remove_if(claimedTouches_.begin(), claimedTouches_.end(),
                                       [&](const ClaimedTouch& c) { return c.touch == touch; }),
                        claimedTouches_.end());
}

}  // namespace mirelo
