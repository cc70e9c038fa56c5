#pragma once

#include "mirelo/foundation/NodeGraph.h"

namespace mirelo {

// What the event dispatcher reads of the scene graph, answered from real nodes and the director's
// running scene. One instance serves every dispatcher; it holds no state.
class SceneNodeGraph : public NodeGraph {
 public:
  static SceneNodeGraph* getInstance();

  Node* getRunningScene() const override;
  std::size_t getChildCount(Node* node) const override;
  Node* getChildAt(Node* node, std::size_t index) const override;
  int getLocalZOrder(Node* node) const override;
  float getGlobalZOrder(Node* node) const override;
  bool isRunning(Node* node) const override;
};

}  // namespace mirelo
