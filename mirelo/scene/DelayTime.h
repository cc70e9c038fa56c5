#pragma once

#include "mirelo/scene/ActionInterval.h"

namespace mirelo {

// Waits for its duration and changes nothing.
class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);

  DelayTime* clone() const override;
  DelayTime* reverse() const override;
  void update(float t) override;

 protected:
  DelayTime() = default;
  ~DelayTime() override = default;
};

}  // namespace mirelo
