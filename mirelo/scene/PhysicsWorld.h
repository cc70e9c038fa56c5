#pragma once

#include <cstdint>

#include "mirelo/foundation/Vector.h"
#include "mirelo/scene/PhysicsBody.h"

namespace mirelo {

// The bodies of one scene's tree. A scene that is handed a world owns it (Scene::setPhysicsWorld); the
// director steps the running scene's world once a frame, before drawing, while automatic stepping is on.
// The world has no dynamics of its own: a step moves no body, it keeps the time and ends any request that
// body transforms be updated.
class PhysicsWorld {
 public:
  PhysicsWorld() = default;
  // Lets go of every body, which then belongs to no world.
  ~PhysicsWorld();

  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Takes the body in and retains it; a body held by another world leaves that one first. Nothing for a
  // null body or one already here.
  void addBody(PhysicsBody* body);
  // Lets the body go (releasing it); nothing when it is not in this world.
  void removeBody(PhysicsBody* body);
  const Vector<PhysicsBody*>& getBodies() const { return bodies_; }

  // Whether the director steps this world with each frame's delta time; on at first.
  bool isAutoStep() const { return autoStep_; }
  void setAutoStep(bool autoStep) { autoStep_ = autoStep; }
  void step(float delta);
  uint32_t getStepCount() const { return stepCount_; }
  // The deltas of every step, added up.
  double getElapsedTime() const { return elapsedTime_; }

  // Nodes with a body call this when they are moved, scaled or turned: the bodies no longer match their
  // nodes' transforms.
  void markBodyTransformsDirty() { bodyTransformsDirty_ = true; }
  bool areBodyTransformsDirty() const { return bodyTransformsDirty_; }

 private:
  Vector<PhysicsBody*> bodies_;
  bool autoStep_ = true;
  bool bodyTransformsDirty_ = false;
  uint32_t stepCount_ = 0;
  double elapsedTime_ = 0;
};

}  // namespace mirelo
