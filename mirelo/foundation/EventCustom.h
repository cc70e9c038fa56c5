#pragma once

#include <string>

#include "mirelo/foundation/Event.h"

namespace mirelo {

// A named notification; the name is the listener id it is delivered under.
class EventCustom : public Event {
 public:
  explicit EventCustom(const std::string& eventName) : Event(EventKind::Custom), eventName_(eventName) {}

  // Not owned by the event.
  void* getUserData() const { return userData_; }
  void setUserData(void* data) { userData_ = data; }

  const std::string& getEventName() const { return eventName_; }

 private:
  void* userData_ = nullptr;
  std::string eventName_;
};

}  // namespace mirelo
