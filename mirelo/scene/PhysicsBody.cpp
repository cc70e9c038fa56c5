/*
 * Makes an autoreleased body, or returns null when allocation fails.
 */
#include "mirelo/scene/PhysicsBody.h"

#include <new>

namespace mirelo {

PhysicsBody* PhysicsBody::create() {
  auto* body = new (std::nothrow) PhysicsBody();
  if (body != nullptr) body->autorelease();
  return body;
}

}  // namespace mirelo
