/*
 * Declares the keyboard listener, which is created without callbacks and gets its pressed and
 * released callbacks through setters before it is added.
 */
#pragma once

#include <functional>

#include "mirelo/foundation/EventKeyboard.h"
#include "mirelo/foundation/EventListener.h"

namespace mirelo {

// Receives key presses and releases.
class EventListenerKeyboard : public EventListener {
 public:
  static constexpr const char* LISTENER_ID = "__mr_keyboard";

  using KeyCallback = std::function<void(EventKeyboard::KeyCode, Event*)>;

  static EventListenerKeyboard* create();

  bool hasCallback() const override;
  EventListenerKeyboard* clone() const override;

  // A callback set after the listener is added still takes effect, since the forwarder reads this
  // member on each event.
  void setKeyPressedCallback(KeyCallback callback) { keyPressedCallback_ = std::move(callback); }
  void setKeyReleasedCallback(KeyCallback callback) { keyReleasedCallback_ = std::move(callback); }

 private:
  EventListenerKeyboard() = default;
  bool init();

  KeyCallback keyPressedCallback_;
  KeyCallback keyReleasedCallback_;
};

}  // namespace mirelo
