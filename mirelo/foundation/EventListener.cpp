/*
 * Fills in the base listener state that each subclass's init passes up: kind, id and forwarding
 * callback, starting unregistered, paused and enabled.
 */
#include "mirelo/foundation/EventListener.h"

#include <utility>

namespace mirelo {

EventListener::~EventListener() = default;

bool EventListener::init(ListenerKind kind, const std::string& listenerId, EventCallback callback) {
  eventCallback_ = std::move(callback);
  kind_ = kind;
  listenerId_ = listenerId;
  registered_ = false;
  paused_ = true;
  enabled_ = true;
  return true;
}

}  // namespace mirelo
