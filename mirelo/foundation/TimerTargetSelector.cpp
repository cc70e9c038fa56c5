/*
 * Binds a Timer to a member function of a Ref target, and to the scheduler that removes it.
 */
#include "mirelo/foundation/TimerTargetSelector.h"

#include "mirelo/foundation/Scheduler.h"

namespace mirelo {

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, ScheduleSelector selector, Ref* target,
                                           float interval, unsigned int repeat, float delay) {
  scheduler_ = scheduler;
  target_ = target;
  selector_ = selector;
  setupTimerWithInterval(interval, repeat, delay);
  return true;
}

void TimerTargetSelector::trigger() {
  // Timer::update calls this before it resets elapsed_, so the selector receives the accumulated
  // time.
  if (target_ && selector_) (target_->*selector_)(elapsed_);
}

void TimerTargetSelector::cancel() {
  if (scheduler_) scheduler_->unscheduleTimer(this);
}

}  // namespace mirelo
