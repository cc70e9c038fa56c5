#pragma once

#include <string>
#include <vector>

#include "mirelo/render/LightProtocol.h"
#include "mirelo/scene/Node.h"

namespace mirelo {

class Camera;
class EventCustom;
class EventListenerCustom;
class PhysicsWorld;

// The root of a displayed tree. A scene owns a default camera, kept as one of its children and
// re-initialised whenever the director's projection changes, and renders its tree once for every
// visible camera registered with it.
class Scene : public Node {
 public:
  static Scene* create();

  std::string getDescription() const override;
  void addChild(Node* child, int32_t localZOrder, int32_t tag) override;
  void addChild(Node* child, int32_t localZOrder, const std::string& name) override;
  using Node::addChild;
  // Removes every child but the default camera.
  void removeAllChildren() override;
  bool init() override;

  // Draws the tree once per visible camera, each pass a complete render.
  void render(Renderer* renderer);

  // The cameras registered with this scene (those entered), sorted by depth at the next render.
  const std::vector<Camera*>& getCameras() const { return cameras_; }
  // The default camera. The scene holds its own reference, so the camera stays valid (and follows
  // projection changes) even after it has been removed from the child list.
  Camera* getDefaultCamera() const { return defaultCamera_; }

  void markCameraOrderDirty() { cameraOrderDirty_ = true; }

  // The lights in this scene's tree while it runs (each light joins when it enters), in order of entry.
  const std::vector<LightProtocol*>& getLights() const { return lights_; }

  // The world of the bodies in this scene's tree, or null.
  PhysicsWorld* getPhysicsWorld() const { return physicsWorld_; }
  // Hands the scene a world, which it owns from then on and deletes with itself (a world it had before is
  // deleted now). Bodies already in the tree are not added to it.
  void setPhysicsWorld(PhysicsWorld* world);
  // Adds the physics bodies of child and of its descendants, protected children included, to this scene's
  // world; nothing without one.
  void addChildToPhysicsWorld(Node* child);

 protected:
  friend class Camera;
  friend class Light;

  Scene();
  ~Scene() override;

  void onProjectionChanged(EventCustom* event);

  std::vector<Camera*> cameras_;
  std::vector<LightProtocol*> lights_;  // each a Light
  Camera* defaultCamera_ = nullptr;
  bool cameraOrderDirty_ = true;
  EventListenerCustom* projectionListener_ = nullptr;
  PhysicsWorld* physicsWorld_ = nullptr;  // owned
};

}  // namespace mirelo
