#pragma once

#include <functional>

#include "mirelo/scene/ActionInstant.h"

namespace mirelo {

// Calls a function once per start.
class CallFunc : public ActionInstant {
 public:
  using SelectorFunction = void (Ref::*)();

  static CallFunc* create(std::function<void()> function);

  // The member function on the selector target when one is set, else the function, else nothing.
  virtual void execute();

  CallFunc* clone() const override;
  CallFunc* reverse() const override;
  void update(float t) override;

 protected:
  CallFunc() = default;
  ~CallFunc() override;

  Ref* selectorTarget_ = nullptr;
  SelectorFunction selector_ = nullptr;
  std::function<void()> function_;
};

}  // namespace mirelo
