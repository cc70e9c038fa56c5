#pragma once

#include "mirelo/scene/ActionInterval.h"

namespace mirelo {

// Repeats its inner action until removed from the action manager. Time that overshoots one pass is
// carried into the next, so the repeat stays in phase with real time.
class RepeatForever : public ActionInterval {
 public:
  // Null for a null inner action.
  static RepeatForever* create(ActionInterval* inner);

  RepeatForever* clone() const override;
  RepeatForever* reverse() const override;
  bool isDone() const override { return false; }
  void startWithTarget(Node* target) override;
  void step(float dt) override;

  ActionInterval* getInnerAction() const { return inner_; }

 protected:
  RepeatForever() = default;
  ~RepeatForever() override;

 private:
  ActionInterval* inner_ = nullptr;
};

}  // namespace mirelo
