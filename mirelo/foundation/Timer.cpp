#include "mirelo/foundation/Timer.h"

namespace mirelo {

Timer::~Timer() = default;

void Timer::setupTimerWithInterval(float interval, unsigned int repeat, float delay) {
  elapsed_ = -1;
  interval_ = interval;
  delay_ = delay;
  useDelay_ = delay > 0.0f;
  repeat_ = repeat;
  runForever_ = repeat == kRepeatForever;
  timesExecuted_ = 0;
}

void Timer::update(float dt) {
  if (elapsed_ == -1) {
    // Scheduled since the last frame: start counting from here, so a frame that began before the
    // timer existed does not count towards it.
    elapsed_ = 0;
    timesExecuted_ = 0;
    return;
  }

  elapsed_ += dt;

  if (runForever_ && !useDelay_) {
    if (elapsed_ >= interval_) {
      trigger();
      // Any excess over the interval is dropped: one firing per frame at most.
      elapsed_ = 0;
    }
    return;
  }

  if (useDelay_) {
    if (elapsed_ >= delay_) {
      trigger();
      elapsed_ -= delay_;
      timesExecuted_ += 1;
      useDelay_ = false;
    }
  } else if (elapsed_ >= interval_) {
    trigger();
    elapsed_ = 0;
    timesExecuted_ += 1;
  }

  if (!runForever_ && timesExecuted_ > repeat_) cancel();
}

}  // namespace mirelo
