#pragma once

#include "mirelo/foundation/Ref.h"
#include "mirelo/foundation/Vec2.h"

namespace mirelo {

class Node;
class PhysicsWorld;

// What a node follows while a physics world moves it. The engine simulates nothing of its own: a body is a
// place, a rotation and a scale in the world's space (the space of the tree's root), which a world may move,
// which the node it is attached to takes back at the start of each visit, and into which that node's own
// transform can be pushed (Node::syncPhysicsBodyTransform).
class PhysicsBody : public Ref {
 public:
  // At the origin, unrotated, scale 1, in no world and attached to no node; autoreleased.
  static PhysicsBody* create();

  // The node the body is attached to (Node::setPhysicsBody), or null; not retained.
  Node* getNode() const { return node_; }
  // The world that holds the body, or null; not retained.
  PhysicsWorld* getWorld() const { return world_; }

  const Vec2& getPosition() const { return position_; }
  void setPosition(const Vec2& position) { position_ = position; }
  // In degrees, clockwise for positive angles, as a node's rotation.
  float getRotation() const { return rotation_; }
  void setRotation(float rotation) { rotation_ = rotation; }
  // Relative to the scale the node had when the body was attached.
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  void setScale(float scaleX, float scaleY) {
    scaleX_ = scaleX;
    scaleY_ = scaleY;
  }

 private:
  friend class Node;
  friend class PhysicsWorld;

  PhysicsBody() = default;

  Node* node_ = nullptr;
  PhysicsWorld* world_ = nullptr;
  Vec2 position_;
  float rotation_ = 0;
  float scaleX_ = 1;
  float scaleY_ = 1;
};

}  // namespace mirelo
