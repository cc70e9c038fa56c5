/*
 * Keeps each light in the list of the scene it is in. setScene swaps the list membership, entering
 * a tree joins the scene found by climbing the parents, and exiting or destruction leaves it.
 */
#include "mirelo/scene/Light.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "mirelo/scene/Scene.h"

namespace mirelo {

Light* Light::create(LightType type) {
  auto* light = new (std::nothrow) Light(type);
  if (!light) return nullptr;
  if (!light->init()) {
    delete light;
    return nullptr;
  }
  light->autorelease();
  return light;
}

Light::~Light() {
  setScene(nullptr);
}

void Light::setInnerAngle(float radians) {
  innerAngleCos_ = std::cos(radians);
}

void Light::setOuterAngle(float radians) {
  outerAngleCos_ = std::cos(radians);
}

void Light::setScene(Scene* scene) {
  if (scene_ == scene) return;
  if (scene_) {
    auto& lights = scene_->lights_;
    lights.erase(std::remove(lights.begin(), lights.end(), static_cast<LightProtocol*>(this)), lights.end());
  }
  scene_ = scene;
  if (scene_) scene_->lights_.push_back(this);
}

void Light::onEnter() {
  // Runs before the children enter; a light under no scene passes null and joins no list.
  setScene(getScene());
  Node::onEnter();
}

void Light::onExit() {
  setScene(nullptr);
  Node::onExit();
}

}  // namespace mirelo
