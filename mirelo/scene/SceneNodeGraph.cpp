/*
 * Answers the event dispatcher's scene-graph queries by forwarding each one to the node or to the
 * director; the single function-local static instance holds nothing of its own.
 */
#include "mirelo/scene/SceneNodeGraph.h"

#include "mirelo/scene/Director.h"
#include "mirelo/scene/Node.h"
#include "mirelo/scene/Scene.h"

namespace mirelo {

SceneNodeGraph* SceneNodeGraph::getInstance() {
  static SceneNodeGraph instance;
  return &instance;
}

// Read on every call, so the dispatcher sees whichever scene is running at that moment.
Node* SceneNodeGraph::getRunningScene() const {
  return Director::getInstance()->getRunningScene();
}

std::size_t SceneNodeGraph::getChildCount(Node* node) const {
  return node->getChildrenCount();
}

Node* SceneNodeGraph::getChildAt(Node* node, std::size_t index) const {
  // The index is expected to be below getChildCount for the same node.
  return node->getChildren().at(index);
}

int SceneNodeGraph::getLocalZOrder(Node* node) const {
  return node->getLocalZOrder();
}

float SceneNodeGraph::getGlobalZOrder(Node* node) const {
  return node->getGlobalZOrder();
}

bool SceneNodeGraph::isRunning(Node* node) const {
  return node->isRunning();
}

}  // namespace mirelo
