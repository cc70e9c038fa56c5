#pragma once

#include <cstdint>

#include "mirelo/foundation/Ref.h"

namespace mirelo {

class Node;

// The kind of an event; the dispatcher picks the listener id from it.
enum class EventKind : int32_t {
  Touch = 0,
  Keyboard = 1,
  Acceleration = 2,
  Mouse = 3,
  Focus = 4,
  GameController = 5,
  Custom = 6,
};

// Base of every event. Events are built by their producer, dispatched synchronously and destroyed;
// listeners must not keep them.
class Event : public Ref {
 public:
  explicit Event(EventKind kind) : kind_(kind) {}
  ~Event() override;

  EventKind getKind() const { return kind_; }

  // Once stopped, the dispatcher delivers the event to no further listener.
  void stopPropagation() { stopped_ = true; }
  bool isStopped() const { return stopped_; }

  // The node the listener being called is bound to (null for listeners without a node).
  Node* getCurrentTarget() const { return currentTarget_; }
  void setCurrentTarget(Node* target) { currentTarget_ = target; }

 private:
  EventKind kind_;
  bool stopped_ = false;
  Node* currentTarget_ = nullptr;
};

}  // namespace mirelo
