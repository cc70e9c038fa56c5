#pragma once

#include <cstdint>
#include <vector>

#include "mirelo/foundation/Event.h"

namespace mirelo {

class Touch;

// Touches that changed in one phase. The event does not retain its touches; the producer owns them.
class EventTouch : public Event {
 public:
  enum class Phase : int32_t { Began = 0, Moved = 1, Ended = 2, Cancelled = 3 };

  // Room for every touch slot of the view, so filling the event never reallocates.
  static constexpr std::size_t kMaxTouches = 15;

  EventTouch();

  Phase getEventCode() const { return code_; }
  void setEventCode(Phase code) { code_ = code; }

  const std::vector<Touch*>& getTouches() const { return touches_; }
  void setTouches(const std::vector<Touch*>& touches) { touches_ = touches; }
  void addTouch(Touch* touch) { touches_.push_back(touch); }

 private:
  Phase code_ = Phase::Began;
  std::vector<Touch*> touches_;
};

}  // namespace mirelo
