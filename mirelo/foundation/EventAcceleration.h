/*
 * Wraps a copied accelerometer sample as an Acceleration event for the dispatcher.
 */
#pragma once

#include "mirelo/foundation/Acceleration.h"
#include "mirelo/foundation/Event.h"

namespace mirelo {

// An accelerometer sample, copied into the event.
class EventAcceleration : public Event {
 public:
  explicit EventAcceleration(const Acceleration& sample)
      : Event(EventKind::Acceleration), acceleration_(sample) {}

  const Acceleration& getAcceleration() const { return acceleration_; }
  // Points into the event's own copy, so edits show to listeners called later.
  Acceleration* getAcceleration() { return &acceleration_; }

 private:
  Acceleration acceleration_;
};

}  // namespace mirelo
