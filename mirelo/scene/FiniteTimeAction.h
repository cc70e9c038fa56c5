/*
 * Adds a duration in seconds, zero by default, to an action; clone and reverse answer null here
 * unless a subclass overrides them.
 */
#pragma once

#include "mirelo/scene/Action.h"

namespace mirelo {

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }
  void setDuration(float duration) { duration_ = duration; }

  FiniteTimeAction* clone() const override { return nullptr; }
  FiniteTimeAction* reverse() const override { return nullptr; }

 protected:
  FiniteTimeAction() = default;
  ~FiniteTimeAction() override = default;

  float duration_ = 0;
};

}  // namespace mirelo
