/*
 * An action that is always done. Its step applies the final progress, update(1), at once, and
 * clone and reverse return null.
 */
#pragma once

#include "mirelo/scene/FiniteTimeAction.h"

namespace mirelo {

// An action completed in one step.
class ActionInstant : public FiniteTimeAction {
 public:
  bool isDone() const override { return true; }
  void step(float dt) override;

  ActionInstant* clone() const override { return nullptr; }
  ActionInstant* reverse() const override { return nullptr; }

 protected:
  ActionInstant() = default;
  ~ActionInstant() override = default;
};

}  // namespace mirelo
