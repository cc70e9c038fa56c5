#include "mirelo/scene/PhysicsWorld.h"

namespace mirelo {

PhysicsWorld::~PhysicsWorld() {
  // The bodies may outlive the world on their nodes: none may point back at it.
  for (PhysicsBody* body : bodies_) body->world_ = nullptr;
}

void PhysicsWorld::addBody(PhysicsBody* body) {
  if (body == nullptr || body->world_ == this) return;
  // Held across the move: the other world may hold the only reference.
  body->retain();
  if (body->world_ != nullptr) body->world_->removeBody(body);
  bodies_.pushBack(body);
  body->world_ = this;
  body->release();
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
  if (body == nullptr || body->world_ != this) return;
  body->world_ = nullptr;
  bodies_.eraseObject(body);
}

void PhysicsWorld::step(float delta) {
  ++stepCount_;
  elapsedTime_ += delta;
  bodyTransformsDirty_ = false;
}

}  // namespace mirelo
