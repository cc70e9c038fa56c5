#pragma once

#include "mirelo/scene/Node.h"

namespace mirelo {

// A node with a second list of children, the protected children, that a class keeps for its own
// parts. They are drawn, entered, exited, cleaned up, coloured and camera-masked with the node, but the
// child operations of Node do not see them.
class ProtectedNode : public Node {
 public:
  void onEnter() override;
  void onEnterTransitionFinished() override;
  void onExit() override;
  void onExitTransitionStart() override;
  void cleanup() override;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  void updateDisplayedOpacity(uint8_t parentOpacity) override;
  void updateDisplayedColor(const ColorRGB& parentColor) override;
  void setCameraMask(uint16_t mask, bool applyChildren = true) override;
  void disableCascadeOpacity() override;
  void disableCascadeColor() override;

  // Each refuses, with a log line, what addChild refuses.
  virtual void addProtectedChild(Node* child);
  virtual void addProtectedChild(Node* child, int32_t localZOrder);
  virtual void addProtectedChild(Node* child, int32_t localZOrder, int32_t tag);
  virtual Node* getProtectedChildByTag(int32_t tag);
  virtual void removeProtectedChild(Node* child, bool cleanup = true);
  virtual void removeProtectedChildByTag(int32_t tag, bool cleanup = true);
  virtual void removeAllProtectedChildren();
  virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
  virtual void reorderProtectedChild(Node* child, int32_t localZOrder);
  virtual void sortAllProtectedChildren();

  const Vector<Node*>& getProtectedChildren() const { return protectedChildren_; }
  const Vector<Node*>* getProtectedChildList() const override { return &protectedChildren_; }

 protected:
  ProtectedNode() = default;
  ~ProtectedNode() override;

  // Sorts both child lists, then visits in drawing order with this node's model-view: ordinary children
  // below Z 0, protected children below Z 0, the node's own draw, the remaining protected children, the
  // remaining ordinary children. The caller has processed the flags and loaded the model-view.
  void visitChildrenAndDraw(Renderer* renderer, uint32_t flags);

  Vector<Node*> protectedChildren_;
  bool reorderProtectedChildDirty_ = false;
};

}  // namespace mirelo
