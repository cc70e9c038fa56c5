#pragma once

#include <functional>
#include <string>

#include "mirelo/foundation/EventListener.h"

namespace mirelo {

class EventCustom;

// Receives the custom events of one name; the name is its listener id.
class EventListenerCustom : public EventListener {
 public:
  using CustomCallback = std::function<void(EventCustom*)>;

  static EventListenerCustom* create(const std::string& eventName, CustomCallback callback);

  bool hasCallback() const override;
  EventListenerCustom* clone() const override;

 private:
  EventListenerCustom() = default;
  bool init(const std::string& eventName, CustomCallback callback);

  CustomCallback customCallback_;
};

}  // namespace mirelo
