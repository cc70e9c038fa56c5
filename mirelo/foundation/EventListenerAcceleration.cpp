/*
 * Builds accelerometer listeners: create allocates without throwing, runs init and autoreleases,
 * while init wraps the typed callback in a generic forwarder that casts each event and passes on
 * its acceleration sample.
 */
#include "mirelo/foundation/EventListenerAcceleration.h"

#include <new>

#include "mirelo/foundation/EventAcceleration.h"

namespace mirelo {

EventListenerAcceleration* EventListenerAcceleration::create(AccelerationCallback callback) {
  auto* listener = new (std::nothrow) EventListenerAcceleration();
  if (listener && listener->init(std::move(callback))) {
    listener->autorelease();
    return listener;
  }
  // Reached when allocation or init fails; deleting a null pointer does nothing.
  delete listener;
  return nullptr;
}

bool EventListenerAcceleration::init(AccelerationCallback callback) {
  accelerationCallback_ = std::move(callback);
  auto forward = [this](Event* event) {
    if (!accelerationCallback_) return;
    auto* accelerationEvent = static_cast<EventAcceleration*>(event);
    accelerationCallback_(accelerationEvent->getAcceleration(), event);
  };
  return EventListener::init(ListenerKind::Acceleration, LISTENER_ID, forward);
}

bool EventListenerAcceleration::hasCallback() const {
  return static_cast<bool>(accelerationCallback_);
}

// The copy comes from create, so it starts unregistered and paused, with none of this listener's
// registration state.
EventListenerAcceleration* EventListenerAcceleration::clone() const {
  return create(accelerationCallback_);
}

}  // namespace mirelo
