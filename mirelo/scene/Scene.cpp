#include "mirelo/scene/Scene.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>

#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventListenerCustom.h"
#include "mirelo/render/Renderer.h"
#include "mirelo/scene/Camera.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Light.h"
#include "mirelo/scene/PhysicsBody.h"
#include "mirelo/scene/PhysicsWorld.h"

namespace mirelo {

Scene::Scene() {
  ignoreAnchorPointForPosition_ = true;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  cameraOrderDirty_ = true;

  // The scene keeps its own reference on its default camera: the child list alone would let it go
  // on removeAllChildrenWithCleanup while the projection listener below still reaches it.
  defaultCamera_ = Camera::create();
  if (defaultCamera_ != nullptr) {
    defaultCamera_->retain();
    addChild(defaultCamera_);
  }

  if (eventDispatcher_ != nullptr) {
    projectionListener_ = eventDispatcher_->addCustomListener(
        "director_projection_changed", [this](EventCustom* event) { onProjectionChanged(event); });
    safeRetain(projectionListener_);
  }
}

Scene::~Scene() {
  delete physicsWorld_;
  physicsWorld_ = nullptr;
  if (projectionListener_ != nullptr) {
    if (eventDispatcher_ != nullptr) eventDispatcher_->removeListener(projectionListener_);
    projectionListener_->release();
    projectionListener_ = nullptr;
  }
  // Cameras that outlive the scene must not reach back into it.
  for (Camera* camera : cameras_) camera->scene_ = nullptr;
  cameras_.clear();
  for (LightProtocol* light : lights_) static_cast<Light*>(light)->scene_ = nullptr;
  lights_.clear();
  safeRelease(defaultCamera_);
}

Scene* Scene::create() {
  auto* scene = new (std::nothrow) Scene();
  if (scene == nullptr) return nullptr;
  if (!scene->init()) {
    delete scene;
    return nullptr;
  }
  scene->autorelease();
  return scene;
}

bool Scene::init() {
  setContentSize(director_->getWinSize());
  return true;
}

std::string Scene::getDescription() const {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "<Scene | tag = %d>", static_cast<int>(tag_));
  return buffer;
}

void Scene::addChild(Node* child, int32_t localZOrder, int32_t tag) {
  Node::addChild(child, localZOrder, tag);
  // Only a child the node's operation took: a refused one may be another tree's.
  if (child != nullptr && child->getParent() == this) addChildToPhysicsWorld(child);
}

void Scene::addChild(Node* child, int32_t localZOrder, const std::string& name) {
  Node::addChild(child, localZOrder, name);
  if (child != nullptr && child->getParent() == this) addChildToPhysicsWorld(child);
}

void Scene::setPhysicsWorld(PhysicsWorld* world) {
  if (world == physicsWorld_) return;
  delete physicsWorld_;
  physicsWorld_ = world;
}

void Scene::addChildToPhysicsWorld(Node* child) {
  if (physicsWorld_ == nullptr || child == nullptr) return;
  PhysicsWorld* world = physicsWorld_;
  child->forEachNodeOfSubtree([world](Node* node) { world->addBody(node->getPhysicsBody()); });
}

void Scene::removeAllChildren() {
  Camera* camera =
      defaultCamera_ != nullptr && defaultCamera_->getParent() == this ? defaultCamera_ : nullptr;
  if (camera != nullptr) camera->retain();
  removeAllChildrenWithCleanup(true);
  if (camera != nullptr) {
    addChild(camera);
    camera->release();
  }
}

void Scene::onProjectionChanged(EventCustom* /*event*/) {
  if (defaultCamera_ != nullptr) defaultCamera_->initDefault();
}

void Scene::render(Renderer* renderer) {
  if (cameraOrderDirty_) {
    std::stable_sort(cameras_.begin(), cameras_.end(),
                     [](const Camera* a, const Camera* b) { return a->getDepth() < b->getDepth(); });
    cameraOrderDirty_ = false;
  }

  // The scene's transform goes in as the parent transform and is applied once more by the scene's
  // own visit; the cameras are the scene's children, so each camera's view undoes it once. Net, a
  // moved or scaled scene is drawn moved or scaled exactly once.
  const Mat4 transform = getNodeToParentTransform();
  // A snapshot: a visit may enter or exit cameras. On the stack for the usual few, as this runs every
  // frame.
  constexpr size_t kInline = 4;
  std::array<Camera*, kInline> inlineCameras{};
  std::vector<Camera*> manyCameras;
  Camera* const* cameras = inlineCameras.data();
  const size_t count = cameras_.size();
  if (count <= kInline) {
    std::copy(cameras_.begin(), cameras_.end(), inlineCameras.begin());
  } else {
    manyCameras = cameras_;
    cameras = manyCameras.data();
  }
  for (size_t i = 0; i < count; ++i) {
    Camera* camera = cameras[i];
    if (!camera->isVisible()) continue;
    setVisitingCamera(camera);
    director_->pushMatrix(MatrixStackType::PROJECTION);
    director_->loadMatrix(MatrixStackType::PROJECTION, camera->getViewProjectionMatrix());
    visit(renderer, transform, 0);
    renderer->render();
    director_->popMatrix(MatrixStackType::PROJECTION);
  }
  setVisitingCamera(nullptr);
}

}  // namespace mirelo
