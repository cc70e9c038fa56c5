/*
 * Base action behaviour: starting sets both targets to the node, stopping clears only the current
 * target, and step and update do nothing.
 */
#include "mirelo/scene/Action.h"

#include <cstdio>

namespace mirelo {

std::string Action::getDescription() const {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "<Action | Tag = %d", static_cast<int>(tag_));
  return buffer;
}

void Action::startWithTarget(Node* target) {
  originalTarget_ = target;
  target_ = target;
}

void Action::stop() {
  target_ = nullptr;
}

void Action::step(float /*dt*/) {}

void Action::update(float /*t*/) {}

}  // namespace mirelo
