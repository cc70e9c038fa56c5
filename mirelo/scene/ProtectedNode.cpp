/*
 * A node with a second list of children, the protected ones, kept apart from the ordinary children
 * but drawn, entered, exited, cleaned up and tinted along with them. A visit sorts both lists only
 * when they are marked dirty, then interleaves them around the node's own draw. Adding a protected
 * child joins it to the physics world of the nearest ancestor scene that has one, and removing it
 * takes its body out again. Each life-cycle, cascade and camera-mask override runs the base Node
 * behaviour first, then repeats it on the protected children.
 */
#include "mirelo/scene/ProtectedNode.h"

#include <algorithm>

#include "mirelo/scene/Director.h"
#include "mirelo/scene/Scene.h"

namespace mirelo {

ProtectedNode::~ProtectedNode() {
  // As with ordinary children: detached without onExit or cleanup, then released in order.
  for (Node* child : protectedChildren_) child->setParent(nullptr);
}

void ProtectedNode::addProtectedChild(Node* child) {
  // Called only so that the refusal of a null child is logged: the overload below would read the
  // null child's Z and tag.
  if (child == nullptr) {
    canAddChild(child, "ProtectedNode::addProtectedChild");
    return;
  }
  addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int32_t localZOrder) {
  if (child == nullptr) {
    canAddChild(child, "ProtectedNode::addProtectedChild");
    return;
  }
  addProtectedChild(child, localZOrder, child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int32_t localZOrder, int32_t tag) {
  if (!canAddChild(child, "ProtectedNode::addProtectedChild")) return;
  if (protectedChildren_.empty()) protectedChildren_.reserve(4);
  // The next visit re-sorts the list.
  reorderProtectedChildDirty_ = true;
  protectedChildren_.pushBack(child);
  child->setLocalZOrder(localZOrder);
  child->setTag(tag);
  child->setParent(this);
  // A fresh order of arrival breaks ties. For example, two children added in turn at Z 0 are drawn
  // in the order they were added.
  child->setOrderOfArrival(nextOrderOfArrival());
  // Stops at the first ancestor scene that owns a world, so the child's bodies join only that
  // scene's world.
  for (Node* node = this; node != nullptr; node = node->getParent()) {
    auto* scene = dynamic_cast<Scene*>(node);
    if (scene != nullptr && scene->getPhysicsWorld() != nullptr) {
      scene->addChildToPhysicsWorld(child);
      break;
    }
  }

  // A child added to a running node enters at once; it is told the transition finished only when
  // this node's transition has.
  if (running_) {
    child->onEnter();
    if (transitionFinished_) child->onEnterTransitionFinished();
  }
  // Recomputes cascaded colour and opacity so that the new child takes this node's displayed
  // values.
  if (cascadeColorEnabled_) updateCascadeColor();
  if (cascadeOpacityEnabled_) updateCascadeOpacity();
}

// Returns the first match in list order, or null when none matches.
Node* ProtectedNode::getProtectedChildByTag(int32_t tag) {
  for (Node* child : protectedChildren_) {
    if (child->getTag() == tag) return child;
  }
  return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup) {
  if (child == nullptr || protectedChildren_.empty()) return;
  if (!protectedChildren_.contains(child)) return;
  // Held through the steps below, since erasing it from the list may drop its last reference. The
  // exit calls run before cleanup and before the parent is cleared.
  child->retain();
  if (running_) {
    child->onExitTransitionStart();
    child->onExit();
  }
  child->removePhysicsBodyFromWorld();
  if (cleanup) child->cleanup();
  child->setParent(nullptr);
  protectedChildren_.eraseObject(child);
  child->release();
}

void ProtectedNode::removeProtectedChildByTag(int32_t tag, bool cleanup) {
  if (Node* child = getProtectedChildByTag(tag)) removeProtectedChild(child, cleanup);
}

void ProtectedNode::removeAllProtectedChildren() {
  removeAllProtectedChildrenWithCleanup(true);
}

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup) {
  // Iterates over a copy because onExit and cleanup may change the list. A child whose parent is
  // no longer this node was moved meanwhile and is skipped.
  Vector<Node*> children(protectedChildren_);
  for (Node* child : children) {
    if (child->getParent() != this) continue;
    if (running_) {
      child->onExitTransitionStart();
      child->onExit();
    }
    child->removePhysicsBodyFromWorld();
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
  }
  // Keeps only the entries still parented here, such as children added back during the callbacks.
  Vector<Node*> kept;
  for (Node* child : protectedChildren_) {
    if (child->getParent() == this) kept.pushBack(child);
  }
  protectedChildren_ = std::move(kept);
}

// Membership is not checked. The fresh order of arrival places the child last among its equal-Z
// siblings.
void ProtectedNode::reorderProtectedChild(Node* child, int32_t localZOrder) {
  if (child == nullptr) return;
  reorderProtectedChildDirty_ = true;
  child->setOrderOfArrival(nextOrderOfArrival());
  child->setLocalZOrder(localZOrder);
}

// Does nothing unless an add or reorder marked the list dirty.
void ProtectedNode::sortAllProtectedChildren() {
  if (!reorderProtectedChildDirty_) return;
  std::sort(protectedChildren_.begin(), protectedChildren_.end(), childOrderLess);
  reorderProtectedChildDirty_ = false;
}

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // A hidden node, or one the visiting camera does not see, skips its whole subtree.
  if (!visible_ || !isVisibleByVisitingCamera()) return;

  const uint32_t flags = processParentFlags(parentTransform, parentFlags);

  director_->pushMatrix(MatrixStackType::MODELVIEW, modelViewTransform_);
  visitChildrenAndDraw(renderer, flags);
  director_->popMatrix(MatrixStackType::MODELVIEW);
}

// Both lists must be sorted first, so that each splits at Z 0. For example, ordinary children at Z
// -1 and 2 and protected children at -3 and 0 are visited as -1, -3, then the node's draw, then 0,
// then 2.
void ProtectedNode::visitChildrenAndDraw(Renderer* renderer, uint32_t flags) {
  sortAllChildren();
  sortAllProtectedChildren();

  std::size_t i = 0;
  for (; i < children_.size(); ++i) {
    Node* child = children_.at(i);
    if (child->getLocalZOrder() >= 0) break;
    child->visit(renderer, modelViewTransform_, flags);
  }
  std::size_t j = 0;
  for (; j < protectedChildren_.size(); ++j) {
    Node* child = protectedChildren_.at(j);
    if (child->getLocalZOrder() >= 0) break;
    child->visit(renderer, modelViewTransform_, flags);
  }

  draw(renderer, modelViewTransform_, flags);

  for (; j < protectedChildren_.size(); ++j)
    protectedChildren_.at(j)->visit(renderer, modelViewTransform_, flags);
  for (; i < children_.size(); ++i) children_.at(i)->visit(renderer, modelViewTransform_, flags);
}

void ProtectedNode::onEnter() {
  // When the script takes the enter over, the protected children are not entered either.
  if (offerEnterToScript()) return;
  Node::onEnter();
  for (std::size_t i = 0; i < protectedChildren_.size(); ++i) protectedChildren_.at(i)->onEnter();
}

void ProtectedNode::onEnterTransitionFinished() {
  Node::onEnterTransitionFinished();
  for (std::size_t i = 0; i < protectedChildren_.size(); ++i)
    protectedChildren_.at(i)->onEnterTransitionFinished();
}

void ProtectedNode::onExitTransitionStart() {
  Node::onExitTransitionStart();
  for (std::size_t i = 0; i < protectedChildren_.size(); ++i)
    protectedChildren_.at(i)->onExitTransitionStart();
}

void ProtectedNode::onExit() {
  Node::onExit();
  for (std::size_t i = 0; i < protectedChildren_.size(); ++i) protectedChildren_.at(i)->onExit();
}

void ProtectedNode::cleanup() {
  Node::cleanup();
  for (std::size_t i = 0; i < protectedChildren_.size(); ++i) protectedChildren_.at(i)->cleanup();
}

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity) {
  Node::updateDisplayedOpacity(parentOpacity);
  // Protected children take this node's displayed opacity as their parent's.
  for (Node* child : protectedChildren_) child->updateDisplayedOpacity(displayedOpacity_);
}

void ProtectedNode::updateDisplayedColor(const ColorRGB& parentColor) {
  Node::updateDisplayedColor(parentColor);
  for (Node* child : protectedChildren_) child->updateDisplayedColor(displayedColor_);
}

// Children in both lists get 255, so they show their own opacity.
void ProtectedNode::disableCascadeOpacity() {
  displayedOpacity_ = realOpacity_;
  for (Node* child : children_) child->updateDisplayedOpacity(255);
  for (Node* child : protectedChildren_) child->updateDisplayedOpacity(255);
}

// Children in both lists get white as their parent colour.
void ProtectedNode::disableCascadeColor() {
  for (Node* child : children_) child->updateDisplayedColor(ColorRGB::WHITE);
  for (Node* child : protectedChildren_) child->updateDisplayedColor(ColorRGB::WHITE);
}

void ProtectedNode::setCameraMask(uint16_t mask, bool applyChildren) {
  Node::setCameraMask(mask, applyChildren);
  if (applyChildren) {
    // Protected children always receive the mask, and pass it to their own children.
    for (Node* child : protectedChildren_) child->setCameraMask(mask, true);
  }
}

}  // namespace mirelo
