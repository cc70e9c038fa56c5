#pragma once

#include <string>

#include "mirelo/foundation/Map.h"

namespace mirelo {

class Component;
class Node;

// The components of one node, at most one per name; owned by the node.
class ComponentContainer {
 public:
  explicit ComponentContainer(Node* owner) : owner_(owner) {}
  virtual ~ComponentContainer();

  ComponentContainer(const ComponentContainer&) = delete;
  ComponentContainer& operator=(const ComponentContainer&) = delete;

  virtual Component* get(const std::string& name) const;
  // False, changing nothing, when a component of the same name is already held.
  virtual bool add(Component* component);
  virtual bool remove(const std::string& name);
  virtual bool remove(Component* component);
  virtual void removeAll();
  // Passes the owner's per-frame update on to every component.
  virtual void visit(float delta);

  bool isEmpty() const;

 private:
  void detach(Component* component);

  Map<std::string, Component*>* components_ = nullptr;
  Node* owner_ = nullptr;
};

}  // namespace mirelo
