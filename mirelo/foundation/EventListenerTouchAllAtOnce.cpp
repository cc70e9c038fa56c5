/*
 * Builds all-at-once touch listeners; init passes a null base callback, leaving the four
 * touch-phase callbacks to carry all of the listener's behaviour.
 */
#include "mirelo/foundation/EventListenerTouchAllAtOnce.h"

#include <new>

namespace mirelo {

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
  auto* listener = new (std::nothrow) EventListenerTouchAllAtOnce();
  if (listener && listener->init()) {
    listener->autorelease();
    return listener;
  }
  delete listener;
  return nullptr;
}

bool EventListenerTouchAllAtOnce::init() {
  return EventListener::init(ListenerKind::TouchAllAtOnce, LISTENER_ID, nullptr);
}

bool EventListenerTouchAllAtOnce::hasCallback() const {
  // Any single phase callback is enough for the listener to be added.
  return beganCallback_ || movedCallback_ || endedCallback_ || cancelledCallback_;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() const {
  // create gives a new unregistered, paused copy; the phase callbacks are then copied over one by
  // one.
  EventListenerTouchAllAtOnce* copy = create();
  if (!copy) return nullptr;
  copy->beganCallback_ = beganCallback_;
  copy->movedCallback_ = movedCallback_;
  copy->endedCallback_ = endedCallback_;
  copy->cancelledCallback_ = cancelledCallback_;
  return copy;
}

}  // namespace mirelo
