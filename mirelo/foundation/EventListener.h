#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "mirelo/foundation/Ref.h"

namespace mirelo {

class Event;
class Node;

enum class ListenerKind : int32_t {
  TouchOneByOne = 1,
  TouchAllAtOnce = 2,
  Keyboard = 3,
  Acceleration = 5,
  Custom = 8,
};

// Binds callbacks to one kind of event. The listener carries its registration state; the event
// dispatcher owns the ordering and sets the registration fields.
class EventListener : public Ref {
 public:
  using EventCallback = std::function<void(Event*)>;

  ~EventListener() override;

  // Whether the callbacks this kind needs are set; a listener without them is never added.
  virtual bool hasCallback() const = 0;
  // A new, autoreleased, unregistered and paused listener of the same class with copies of the callbacks.
  virtual EventListener* clone() const = 0;

  const EventCallback& getEventCallback() const { return eventCallback_; }
  ListenerKind getListenerKind() const { return kind_; }
  const std::string& getListenerId() const { return listenerId_; }

  bool isRegistered() const { return registered_; }
  void setRegistered(bool registered) { registered_ = registered; }

  // 0 for node-bound listeners, non-zero for fixed-priority ones.
  int32_t getFixedPriority() const { return fixedPriority_; }
  void setFixedPriority(int32_t priority) { fixedPriority_ = priority; }

  // Not retained.
  Node* getNode() const { return node_; }
  void setNode(Node* node) { node_ = node; }

  bool isPaused() const { return paused_; }
  void setPaused(bool paused) { paused_ = paused; }

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

 protected:
  EventListener() = default;
  bool init(ListenerKind kind, const std::string& listenerId, EventCallback callback);

  EventCallback eventCallback_;

 private:
  ListenerKind kind_ = ListenerKind::Custom;
  std::string listenerId_;
  bool registered_ = false;
  int32_t fixedPriority_ = 0;
  Node* node_ = nullptr;
  bool paused_ = true;
  bool enabled_ = true;
};

}  // namespace mirelo
