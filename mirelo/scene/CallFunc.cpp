/*
 * An instant action that runs its callback each time update is called. create stores a
 * std::function with zero duration, while a retained selector target with a member-function
 * pointer, when set, takes precedence. clone shares the same callable or retains the same selector
 * target.
 */
#include "mirelo/scene/CallFunc.h"

#include <new>

namespace mirelo {

CallFunc* CallFunc::create(std::function<void()> function) {
  auto* action = new (std::nothrow) CallFunc();
  if (action == nullptr) return nullptr;
  action->duration_ = 0;
  action->function_ = std::move(function);
  action->autorelease();
  return action;
}

CallFunc::~CallFunc() {
  if (selectorTarget_ != nullptr) selectorTarget_->release();
}

void CallFunc::execute() {
  if (selector_ != nullptr) {
    // A selector without a target runs nothing; the function is not used in its place.
    if (selectorTarget_ != nullptr) (selectorTarget_->*selector_)();
  } else if (function_) {
    function_();
  }
}

CallFunc* CallFunc::clone() const {
  auto* copy = new (std::nothrow) CallFunc();
  if (copy == nullptr) return nullptr;
  copy->duration_ = 0;
  if (selectorTarget_ != nullptr) {
    // Each clone takes its own reference, which its destructor releases.
    selectorTarget_->retain();
    copy->selectorTarget_ = selectorTarget_;
    copy->selector_ = selector_;
  } else if (function_) {
    copy->function_ = function_;
  }
  copy->autorelease();
  return copy;
}

CallFunc* CallFunc::reverse() const {
  // Calling the function needs no undoing, so the reverse is the same call.
  return clone();
}

void CallFunc::update(float /*t*/) {
  execute();
}

}  // namespace mirelo
