#pragma once

#include "mirelo/scene/FiniteTimeAction.h"

namespace mirelo {

// The filler second part of a one-action sequence: no duration, no effect, always done.
class ExtraAction : public FiniteTimeAction {
 public:
  static ExtraAction* create();

  ExtraAction* clone() const override;
  ExtraAction* reverse() const override;
  void step(float dt) override;
  void update(float t) override;

 protected:
  ExtraAction() = default;
  ~ExtraAction() override = default;
};

}  // namespace mirelo
