/*
 * Declares a touch listener whose four callbacks each receive the whole list of touches of one
 * phase together with the event. Setters move a callback into its slot, and getters hand back
 * references to the stored callbacks, including ones that were never set.
 */
#pragma once

#include <functional>
#include <vector>

#include "mirelo/foundation/EventListener.h"

namespace mirelo {

class Touch;

// Receives, per phase, every touch of the event that no swallowing one-by-one listener kept.
class EventListenerTouchAllAtOnce : public EventListener {
 public:
  static constexpr const char* LISTENER_ID = "__mr_touch_all_at_once";

  using TouchesCallback = std::function<void(const std::vector<Touch*>&, Event*)>;

  static EventListenerTouchAllAtOnce* create();

  bool hasCallback() const override;
  EventListenerTouchAllAtOnce* clone() const override;

  void setBeganCallback(TouchesCallback callback) { beganCallback_ = std::move(callback); }
  void setMovedCallback(TouchesCallback callback) { movedCallback_ = std::move(callback); }
  void setEndedCallback(TouchesCallback callback) { endedCallback_ = std::move(callback); }
  void setCancelledCallback(TouchesCallback callback) { cancelledCallback_ = std::move(callback); }
  // The getters return references into the listener, so they stay valid only while the listener
  // lives. An unset callback is an empty std::function and must be tested before it is called.
  const TouchesCallback& getBeganCallback() const { return beganCallback_; }
  const TouchesCallback& getMovedCallback() const { return movedCallback_; }
  const TouchesCallback& getEndedCallback() const { return endedCallback_; }
  const TouchesCallback& getCancelledCallback() const { return cancelledCallback_; }

 private:
  // The constructor is private, so only the class's own members, such as create, can make an
  // instance.
  EventListenerTouchAllAtOnce() = default;
  bool init();

  TouchesCallback beganCallback_;
  TouchesCallback movedCallback_;
  TouchesCallback endedCallback_;
  TouchesCallback cancelledCallback_;
};

}  // namespace mirelo
