#pragma once

#include <functional>

#include "mirelo/foundation/EventListener.h"

namespace mirelo {

class Acceleration;

// Receives accelerometer samples.
class EventListenerAcceleration : public EventListener {
 public:
  static constexpr const char* LISTENER_ID = "__mr_acceleration";

  using AccelerationCallback = std::function<void(Acceleration*, Event*)>;

  static EventListenerAcceleration* create(AccelerationCallback callback);

  // False for an empty callback, so such a listener is never added and never called.
  bool hasCallback() const override;
  EventListenerAcceleration* clone() const override;

 private:
  EventListenerAcceleration() = default;
  bool init(AccelerationCallback callback);

  AccelerationCallback accelerationCallback_;
};

}  // namespace mirelo
