#pragma once

#include "mirelo/foundation/Timer.h"

namespace mirelo {

// A member function of a Ref, called with the seconds since its timer last fired.
using ScheduleSelector = void (Ref::*)(float);

// A timer that calls a member function of its target. Neither the target nor the scheduler is retained.
class TimerTargetSelector : public Timer {
 public:
  TimerTargetSelector() = default;

  bool initWithSelector(Scheduler* scheduler, ScheduleSelector selector, Ref* target, float interval,
                        unsigned int repeat, float delay);

  ScheduleSelector getSelector() const { return selector_; }
  Ref* getTarget() const { return target_; }

  // Passes the time accumulated since the last firing, not the frame's delta.
  void trigger() override;
  // Removes exactly this timer: a callback may already have scheduled a new timer with the same
  // selector, and that one must live on.
  void cancel() override;

 private:
  Ref* target_ = nullptr;
  ScheduleSelector selector_ = nullptr;
};

}  // namespace mirelo
