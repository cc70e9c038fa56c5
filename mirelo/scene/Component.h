#pragma once

#include <cstdint>
#include <string>

#include "mirelo/foundation/Ref.h"

namespace mirelo {

class Node;

// A named piece of behaviour attached to a node through its ComponentContainer.
class Component : public Ref {
 public:
  static Component* create();

  virtual bool init() { return true; }
  // These three tell a kind-2 script binding of each call; otherwise they do nothing.
  virtual void onEnter();
  virtual void onExit();
  virtual void update(float delta);
  virtual bool unusedHook() { return true; }
  virtual bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled) { enabled_ = enabled; }

  const std::string& getName() const { return name_; }
  void setName(const std::string& name) { name_ = name; }
  Node* getOwner() const { return owner_; }
  void setOwner(Node* owner) { owner_ = owner; }

 protected:
  Component();
  ~Component() override = default;

  Node* owner_ = nullptr;
  std::string name_;
  bool enabled_ = true;
  int32_t scriptType_ = 0;
};

}  // namespace mirelo
