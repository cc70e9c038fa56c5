#pragma once

#include <cstddef>

namespace mirelo {

class Node;

// What the event dispatcher reads of the scene graph to order node-bound listeners and to follow a
// node's running state. The director installs the implementation that reads real nodes; the
// dispatcher never looks inside a Node itself.
class NodeGraph {
 public:
  virtual ~NodeGraph() = default;

  // The scene the director is running, or null.
  virtual Node* getRunningScene() const = 0;
  // The node's children in their stored order (local Z, then order of arrival).
  virtual std::size_t getChildCount(Node* node) const = 0;
  virtual Node* getChildAt(Node* node, std::size_t index) const = 0;
  virtual int getLocalZOrder(Node* node) const = 0;
  virtual float getGlobalZOrder(Node* node) const = 0;
  virtual bool isRunning(Node* node) const = 0;
};

}  // namespace mirelo
