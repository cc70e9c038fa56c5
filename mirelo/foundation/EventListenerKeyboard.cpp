/*
 * Builds keyboard listeners: create allocates and autoreleases, and init installs a single
 * forwarder that routes each key event by its pressed flag; the two callbacks are set afterwards
 * through the setters.
 */
#include "mirelo/foundation/EventListenerKeyboard.h"

#include <new>

namespace mirelo {

EventListenerKeyboard* EventListenerKeyboard::create() {
  auto* listener = new (std::nothrow) EventListenerKeyboard();
  if (listener && listener->init()) {
    listener->autorelease();
    return listener;
  }
  delete listener;
  return nullptr;
}

bool EventListenerKeyboard::init() {
  // A key that goes down reaches the pressed callback; one that goes up, the released callback.
  auto forward = [this](Event* event) {
    auto* keyEvent = static_cast<EventKeyboard*>(event);
    if (keyEvent->isPressed()) {
      if (keyPressedCallback_) keyPressedCallback_(keyEvent->getKeyCode(), event);
    } else {
      if (keyReleasedCallback_) keyReleasedCallback_(keyEvent->getKeyCode(), event);
    }
  };
  return EventListener::init(ListenerKind::Keyboard, LISTENER_ID, forward);
}

bool EventListenerKeyboard::hasCallback() const {
  // Either callback alone is enough for the listener to be added; the forwarder skips whichever is
  // empty.
  return keyPressedCallback_ || keyReleasedCallback_;
}

EventListenerKeyboard* EventListenerKeyboard::clone() const {
  // create supplies a fresh forwarder bound to the copy, so only the two callbacks need copying.
  EventListenerKeyboard* copy = create();
  if (!copy) return nullptr;
  copy->keyPressedCallback_ = keyPressedCallback_;
  copy->keyReleasedCallback_ = keyReleasedCallback_;
  return copy;
}

}  // namespace mirelo
