/*
 * Clone and reverse each make a fresh autoreleased instance, as there is no state to copy; step
 * and update do nothing.
 */
#include "mirelo/scene/ExtraAction.h"

#include <new>

namespace mirelo {

ExtraAction* ExtraAction::create() {
  auto* action = new (std::nothrow) ExtraAction();
  if (action == nullptr) return nullptr;
  action->autorelease();
  return action;
}

ExtraAction* ExtraAction::clone() const {
  return create();
}

ExtraAction* ExtraAction::reverse() const {
  return create();
}

void ExtraAction::step(float /*dt*/) {}

void ExtraAction::update(float /*t*/) {}

}  // namespace mirelo
