#pragma once

#include "mirelo/scene/FiniteTimeAction.h"

namespace mirelo {

// An action spread over its duration. Each step turns the elapsed time into a progress between 0 and
// 1; the first step after a start shows progress 0.
class ActionInterval : public FiniteTimeAction {
 public:
  float getElapsed() const { return elapsed_; }
  bool isFirstTick() const { return firstTick_; }

  bool isDone() const override;
  void startWithTarget(Node* target) override;
  void step(float dt) override;

  ActionInterval* clone() const override { return nullptr; }
  ActionInterval* reverse() const override { return nullptr; }

 protected:
  ActionInterval() = default;
  ~ActionInterval() override = default;

  // Stores the duration; exactly 0 becomes FLT_EPSILON so that progress never divides by zero.
  bool initWithDuration(float duration);

  float elapsed_ = 0;
  bool firstTick_ = true;
};

}  // namespace mirelo
