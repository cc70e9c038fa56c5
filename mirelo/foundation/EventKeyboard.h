#pragma once

#include <cstdint>

#include "mirelo/foundation/Event.h"

namespace mirelo {

// A key going down (pressed) or up.
class EventKeyboard : public Event {
 public:
  // Key codes are whatever the producer assigns; the engine only passes them through.
  using KeyCode = int32_t;

  EventKeyboard(KeyCode keyCode, bool pressed)
      : Event(EventKind::Keyboard), keyCode_(keyCode), pressed_(pressed) {}

  KeyCode getKeyCode() const { return keyCode_; }
  bool isPressed() const { return pressed_; }

 private:
  KeyCode keyCode_;
  bool pressed_;
};

}  // namespace mirelo
