#pragma once

#include "mirelo/foundation/Ref.h"

namespace mirelo {

class Scheduler;

// A timer fires `repeat` + 1 times (for ever with kRepeatForever): first after `delay` seconds when
// one is given, then every `interval` seconds. The first update after scheduling only starts the clock.
constexpr unsigned int kRepeatForever = 0xFFFFFFFEu;

class Timer : public Ref {
 public:
  ~Timer() override;

  // Calls the timer's function.
  virtual void trigger() = 0;
  // Takes this timer out of its scheduler.
  virtual void cancel() = 0;

  // Advances the timer by one frame of dt seconds; fires and cancels as its settings say.
  void update(float dt);

  float getInterval() const { return interval_; }
  void setInterval(float interval) { interval_ = interval; }
  float getElapsed() const { return elapsed_; }
  unsigned int getTimesExecuted() const { return timesExecuted_; }
  unsigned int getRepeat() const { return repeat_; }
  float getDelay() const { return delay_; }
  bool isRunForever() const { return runForever_; }

 protected:
  Timer() = default;
  void setupTimerWithInterval(float interval, unsigned int repeat, float delay);

  Scheduler* scheduler_ = nullptr;
  // Seconds since the last firing; -1 until the first update.
  float elapsed_ = -1;
  bool runForever_ = false;
  bool useDelay_ = false;
  unsigned int timesExecuted_ = 0;
  unsigned int repeat_ = 0;
  float delay_ = 0;
  float interval_ = 0;
};

}  // namespace mirelo
