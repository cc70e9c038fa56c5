#include "mirelo/scene/ComponentContainer.h"

#include <vector>

#include "mirelo/scene/Component.h"
#include "mirelo/scene/Node.h"

namespace mirelo {

ComponentContainer::~ComponentContainer() {
  delete components_;  // releases every component, without onExit
  components_ = nullptr;
}

Component* ComponentContainer::get(const std::string& name) const {
  return components_ == nullptr ? nullptr : components_->at(name);
}

bool ComponentContainer::add(Component* component) {
  if (component == nullptr) return false;
  if (components_ == nullptr) components_ = new Map<std::string, Component*>();
  if (components_->contains(component->getName())) return false;
  component->setOwner(owner_);
  components_->insert(component->getName(), component);
  component->onEnter();
  return true;
}

void ComponentContainer::detach(Component* component) {
  component->onExit();
  component->setOwner(nullptr);
}

bool ComponentContainer::remove(const std::string& name) {
  if (components_ == nullptr) return false;
  Component* component = components_->at(name);
  if (component == nullptr) return false;
  // Held for the call: onExit may drop the last other reference.
  component->retain();
  detach(component);
  components_->erase(name);
  component->release();
  return true;
}

bool ComponentContainer::remove(Component* component) {
  if (components_ == nullptr || component == nullptr) return false;
  for (const auto& entry : *components_) {
    if (entry.second == component) return remove(std::string(entry.first));
  }
  return false;
}

void ComponentContainer::removeAll() {
  if (components_ == nullptr) return;
  // The map is detached first, so a component's onExit that reaches back into this container
  // finds it empty instead of a map that is being walked.
  Map<std::string, Component*>* components = components_;
  components_ = nullptr;
  for (const auto& entry : *components) detach(entry.second);
  delete components;
  if (owner_ != nullptr) owner_->unscheduleUpdate();
}

void ComponentContainer::visit(float delta) {
  if (components_ == nullptr) return;
  if (owner_ != nullptr) owner_->retain();
  // A snapshot: an update may add or remove components.
  std::vector<Component*> components;
  components.reserve(components_->size());
  for (const auto& entry : *components_) {
    entry.second->retain();
    components.push_back(entry.second);
  }
  for (Component* component : components) {
    component->update(delta);
    component->release();
  }
  if (owner_ != nullptr) owner_->release();
}

bool ComponentContainer::isEmpty() const {
  return components_ == nullptr || components_->empty();
}

}  // namespace mirelo
