#pragma once

#include <functional>
#include <vector>

#include "mirelo/foundation/EventListener.h"

namespace mirelo {

class Touch;

// Receives touches one at a time. A touch whose began callback returns true is claimed: its later
// phases reach this listener, and with swallowing on, no later one-by-one or all-at-once listener.
class EventListenerTouchOneByOne : public EventListener {
 public:
  static constexpr const char* LISTENER_ID = "__mr_touch_one_by_one";

  using BeganCallback = std::function<bool(Touch*, Event*)>;
  using TouchCallback = std::function<void(Touch*, Event*)>;

  static EventListenerTouchOneByOne* create();

  bool hasCallback() const override;
  EventListenerTouchOneByOne* clone() const override;

  void setBeganCallback(BeganCallback callback) { beganCallback_ = std::move(callback); }
  void setMovedCallback(TouchCallback callback) { movedCallback_ = std::move(callback); }
  void setEndedCallback(TouchCallback callback) { endedCallback_ = std::move(callback); }
  void setCancelledCallback(TouchCallback callback) { cancelledCallback_ = std::move(callback); }
  const BeganCallback& getBeganCallback() const { return beganCallback_; }
  const TouchCallback& getMovedCallback() const { return movedCallback_; }
  const TouchCallback& getEndedCallback() const { return endedCallback_; }
  const TouchCallback& getCancelledCallback() const { return cancelledCallback_; }

  void setSwallowTouches(bool swallow) { swallowTouches_ = swallow; }
  bool isSwallowTouches() const { return swallowTouches_; }

  // Claims are kept by address and object id: the touch objects are not retained, and an id
  // tells a new touch apart from a released one that happened to live at the same address.
  bool isClaiming(const Touch* touch) const;
  void claim(const Touch* touch);
  void unclaim(const Touch* touch);
  // Forgets every claim; the dispatcher calls it when the listener stops receiving (paused or
  // removed), since the later phases of those touches will never reach it.
  void dropClaims() { claimedTouches_.clear(); }
  bool hasClaims() const { return !claimedTouches_.empty(); }

 private:
  struct ClaimedTouch {
    const Touch* touch;
    unsigned int objectId;
  };

  EventListenerTouchOneByOne() = default;
  bool init();

  BeganCallback beganCallback_;
  TouchCallback movedCallback_;
  TouchCallback endedCallback_;
  TouchCallback cancelledCallback_;
  std::vector<ClaimedTouch> claimedTouches_;
  bool swallowTouches_ = false;
};

}  // namespace mirelo
