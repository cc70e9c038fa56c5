/*
 * Builds custom-event listeners whose listener id is the event name; create allocates, initialises
 * and autoreleases, and init wraps the typed callback in a forwarder that casts each event to
 * EventCustom.
 */
#include "mirelo/foundation/EventListenerCustom.h"

#include <new>

#include "mirelo/foundation/EventCustom.h"

namespace mirelo {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, CustomCallback callback) {
  auto* listener = new (std::nothrow) EventListenerCustom();
  if (listener && listener->init(eventName, std::move(callback))) {
    listener->autorelease();
    return listener;
  }
  delete listener;
  return nullptr;
}

bool EventListenerCustom::init(const std::string& eventName, CustomCallback callback) {
  customCallback_ = std::move(callback);
  auto forward = [this](Event* event) {
    if (customCallback_) customCallback_(static_cast<EventCustom*>(event));
  };
  return EventListener::init(ListenerKind::Custom, eventName, forward);
}

bool EventListenerCustom::hasCallback() const {
  // Needs both the base forwarder and the typed callback, so an empty callback given to create
  // leaves the listener unaddable.
  return eventCallback_ && customCallback_;
}

EventListenerCustom* EventListenerCustom::clone() const {
  return create(getListenerId(), customCallback_);
}

}  // namespace mirelo
