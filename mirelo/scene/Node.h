#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "mirelo/foundation/AffineTransform.h"
#include "mirelo/foundation/ColorRGB.h"
#include "mirelo/foundation/Mat4.h"
#include "mirelo/foundation/Quaternion.h"
#include "mirelo/foundation/Rect.h"
#include "mirelo/foundation/Ref.h"
#include "mirelo/foundation/Size.h"
#include "mirelo/foundation/Vec2.h"
#include "mirelo/foundation/Vec3.h"
#include "mirelo/foundation/Vector.h"

namespace mirelo {

class Action;
class ActionManager;
class Camera;
class Component;
class ComponentContainer;
class Director;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class PhysicsBody;
class Renderer;
class Scene;
class Scheduler;

// A member function of a Ref taking the elapsed seconds (the same alias the scheduler declares).
using ScheduleSelector = void (Ref::*)(float);

// Bits of the flags handed from parent to child during a visit.
enum NodeVisitFlags : uint32_t {
  // An ancestor's transform changed: the model-view must be recomputed.
  FLAGS_TRANSFORM_DIRTY = 1u << 0,
  // An ancestor's content size changed.
  FLAGS_CONTENT_SIZE_DIRTY = 1u << 1,
  // Drawn as 3D: render commands take their depth from the visiting camera.
  FLAGS_RENDER_AS_3D = 1u << 3,
  FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY,
};

// The base of everything in the scene graph. A node has a transform relative to its parent, an
// ordered list of retained children (local Z, then order of arrival), a tag and a name, a colour and
// an opacity, and is the target through which timers, actions and event listeners are attached.
//
// Nodes are built as the base of a subclass whose static create calls the virtual init.
class Node : public Ref {
 public:
  // --- description ---
  virtual std::string getDescription() const;

  // --- Z order ---
  virtual void setLocalZOrder(int32_t localZOrder);
  virtual void setZOrder(int32_t localZOrder) { setLocalZOrder(localZOrder); }
  virtual void storeLocalZOrder(int32_t localZOrder) { localZOrder_ = localZOrder; }
  virtual int32_t getLocalZOrder() const { return localZOrder_; }
  virtual int32_t getZOrder() const { return getLocalZOrder(); }
  virtual void setGlobalZOrder(float globalZOrder);
  virtual float getGlobalZOrder() const { return globalZOrder_; }

  // --- scale ---
  virtual void setScaleX(float scaleX);
  virtual float getScaleX() const { return scaleX_; }
  virtual void setScaleY(float scaleY);
  virtual float getScaleY() const { return scaleY_; }
  virtual void setScaleZ(float scaleZ);
  virtual float getScaleZ() const { return scaleZ_; }
  virtual void setScale(float scale);
  // Scale X, whatever Y is.
  virtual float getScale() const { return scaleX_; }
  virtual void setScale(float scaleX, float scaleY);

  // --- position ---
  virtual void setPosition(const Vec2& position);
  virtual void setNormalizedPosition(const Vec2& position);
  virtual const Vec2& getPosition() const { return position_; }
  virtual const Vec2& getNormalizedPosition() const { return normalizedPosition_; }
  virtual void setPosition(float x, float y);
  virtual void getPosition(float* x, float* y) const;
  virtual void setPositionX(float x);
  virtual float getPositionX() const { return position_.x; }
  virtual void setPositionY(float y);
  virtual float getPositionY() const { return position_.y; }
  virtual void setPosition3D(const Vec3& position);
  virtual Vec3 getPosition3D() const { return Vec3(position_.x, position_.y, positionZ_); }
  virtual void setPositionZ(float positionZ);
  virtual void setZCoordinate(float positionZ) { setPositionZ(positionZ); }
  virtual float getPositionZ() const { return positionZ_; }
  virtual float getZCoordinate() const { return getPositionZ(); }

  // --- skew ---
  virtual void setSkewX(float skewX);
  virtual float getSkewX() const { return skewX_; }
  virtual void setSkewY(float skewY);
  virtual float getSkewY() const { return skewY_; }

  // --- anchor and size ---
  virtual void setAnchorPoint(const Vec2& anchorPoint);
  virtual const Vec2& getAnchorPoint() const { return anchorPoint_; }
  virtual const Vec2& getAnchorPointInPoints() const { return anchorPointInPoints_; }
  virtual void setContentSize(const Size& contentSize);
  virtual const Size& getContentSize() const { return contentSize_; }

  // --- visibility ---
  virtual void setVisible(bool visible);
  virtual bool isVisible() const { return visible_; }

  // --- rotation (degrees, clockwise for positive angles) ---
  virtual void setRotation(float rotation);
  virtual float getRotation() const { return rotationZ_X_; }
  virtual void setRotation3D(const Vec3& rotation);
  virtual Vec3 getRotation3D() const { return Vec3(rotationX_, rotationY_, rotationZ_X_); }
  virtual void setRotationQuat(const Quaternion& quat);
  virtual Quaternion getRotationQuat() const { return rotationQuat_; }
  virtual void setRotationSkewX(float rotationX);
  virtual void setRotationX(float rotationX) { setRotationSkewX(rotationX); }
  virtual float getRotationSkewX() const { return rotationZ_X_; }
  virtual float getRotationX() const { return getRotationSkewX(); }
  virtual void setRotationSkewY(float rotationY);
  virtual void setRotationY(float rotationY) { setRotationSkewY(rotationY); }
  virtual float getRotationSkewY() const { return rotationZ_Y_; }
  virtual float getRotationY() const { return getRotationSkewY(); }

  virtual void setIgnoreAnchorPointForPosition(bool ignore);
  virtual bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }

  // --- children ---
  // Each refuses, with a log line, a null child, a child that already has a parent, this node and
  // any of its ancestors: any of those would corrupt the tree.
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int32_t localZOrder);
  virtual void addChild(Node* child, int32_t localZOrder, int32_t tag);
  virtual void addChild(Node* child, int32_t localZOrder, const std::string& name);

  virtual Node* getChildByTag(int32_t tag) const;
  virtual Node* getChildByName(const std::string& name) const;
  // Calls callback on every node whose name matches the pattern ("//" searches the whole subtree,
  // "/" separates levels, "/.." names the parent); stops when the callback returns true. A pattern
  // that is not a valid regular expression matches nothing.
  virtual void enumerateChildren(const std::string& name, std::function<bool(Node* node)> callback) const;
  virtual Vector<Node*>& getChildren() { return children_; }
  virtual const Vector<Node*>& getChildren() const { return children_; }
  virtual std::size_t getChildrenCount() const { return children_.size(); }

  virtual void setParent(Node* parent);
  virtual Node* getParent() { return parent_; }
  virtual const Node* getParent() const { return parent_; }

  virtual void removeFromParent();
  virtual void removeFromParentAndCleanup(bool cleanup);
  virtual void removeChild(Node* child, bool cleanup = true);
  virtual void removeChildByTag(int32_t tag, bool cleanup = true);
  virtual void removeChildByName(const std::string& name, bool cleanup = true);
  virtual void removeAllChildren();
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  virtual void reorderChild(Node* child, int32_t localZOrder);
  virtual void sortAllChildren();

  // --- tag, name, user data ---
  virtual int32_t getTag() const { return tag_; }
  virtual void setTag(int32_t tag) { tag_ = tag; }
  virtual std::string getName() const { return storedName(); }
  virtual void setName(const std::string& name);
  virtual void* getUserData() { return extras_ ? extras_->userData : nullptr; }
  virtual const void* getUserData() const { return extras_ ? extras_->userData : nullptr; }
  virtual void setUserData(void* userData);
  virtual Ref* getUserObject() { return extras_ ? extras_->userObject : nullptr; }
  virtual const Ref* getUserObject() const { return extras_ ? extras_->userObject : nullptr; }
  virtual void setUserObject(Ref* userObject);

  // --- GL program ---
  virtual void setGLProgram(GLProgram* program);
  virtual void setGLProgramState(GLProgramState* programState);

  // --- life cycle ---
  virtual bool isRunning() const { return running_; }
  virtual void onEnter();
  virtual void onEnterTransitionFinished();
  virtual void onExit();
  virtual void onExitTransitionStart();
  virtual void cleanup();

  // --- drawing ---
  virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
  virtual void draw();
  virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
  virtual void visit();

  virtual Scene* getScene() const;
  virtual Rect getBoundingBox() const;
  virtual Rect boundingBox() const { return getBoundingBox(); }

  // --- services ---
  virtual void setEventDispatcher(EventDispatcher* dispatcher);
  virtual EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }
  virtual void setActionManager(ActionManager* actionManager);
  virtual ActionManager* getActionManager() { return actionManager_; }
  virtual const ActionManager* getActionManager() const { return actionManager_; }
  virtual Action* runAction(Action* action);
  virtual void setScheduler(Scheduler* scheduler);
  virtual Scheduler* getScheduler() { return scheduler_; }
  virtual const Scheduler* getScheduler() const { return scheduler_; }

  virtual void resume();
  virtual void pause();
  // The per-frame update: a script binding's update function first, when one is bound, then the
  // components.
  virtual void update(float delta);
  virtual void updateTransform();

  // --- transforms ---
  virtual const Mat4& getNodeToParentTransform() const;
  virtual AffineTransform getNodeToParentAffineTransform() const;
  virtual void setNodeToParentTransform(const Mat4& transform);
  virtual AffineTransform nodeToParentTransform() const { return getNodeToParentAffineTransform(); }
  virtual const Mat4& getParentToNodeTransform() const;
  virtual AffineTransform getParentToNodeAffineTransform() const;
  virtual AffineTransform parentToNodeTransform() const { return getParentToNodeAffineTransform(); }
  virtual Mat4 getNodeToWorldTransform() const;
  virtual AffineTransform getNodeToWorldAffineTransform() const;
  virtual AffineTransform nodeToWorldTransform() const { return getNodeToWorldAffineTransform(); }
  virtual Mat4 getWorldToNodeTransform() const;
  virtual AffineTransform getWorldToNodeAffineTransform() const;
  virtual AffineTransform worldToNodeTransform() const { return getWorldToNodeAffineTransform(); }

  // --- components ---
  virtual bool addComponent(Component* component);
  virtual bool removeComponent(const std::string& name);
  virtual bool removeComponent(Component* component);
  virtual void removeAllComponents();

  // --- physics ---
  // Pushes this node's place, rotation and scale in the world into its body (when it has one) and does the
  // same for the children, each given this node's model-view and scale. parentTransform is the parent's
  // transform in the world; the scales are the parent's in the world. The transform flags are left raised
  // for the visit that draws the node.
  virtual void syncPhysicsBodyTransform(const Mat4& parentTransform, uint32_t parentFlags, float parentScaleX,
                                        float parentScaleY);

  // --- colour and opacity ---
  virtual uint8_t getOpacity() const { return realOpacity_; }
  virtual uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
  virtual void setOpacity(uint8_t opacity);
  virtual void updateDisplayedOpacity(uint8_t parentOpacity);
  virtual bool isCascadeOpacityEnabled() const { return cascadeOpacityEnabled_; }
  virtual void setCascadeOpacityEnabled(bool enabled);
  virtual const ColorRGB& getColor() const { return realColor_; }
  virtual const ColorRGB& getDisplayedColor() const { return displayedColor_; }
  virtual void setColor(const ColorRGB& color);
  virtual void updateDisplayedColor(const ColorRGB& parentColor);
  virtual bool isCascadeColorEnabled() const { return cascadeColorEnabled_; }
  virtual void setCascadeColorEnabled(bool enabled);
  virtual void setOpacityModifyRGB(bool /*value*/) {}
  virtual bool isOpacityModifyRGB() const { return false; }

  virtual void setCameraMask(uint16_t mask, bool applyChildren = true);

  virtual bool init() { return true; }

  virtual void updateCascadeOpacity();
  virtual void disableCascadeOpacity();
  virtual void updateCascadeColor();
  virtual void disableCascadeColor();
  // Drawing subclasses refresh their vertex colours here.
  virtual void updateColor() {}

  // --- non-virtual operations ---
  void stopAllActions();
  void stopActionByTag(int32_t tag);

  void schedule(ScheduleSelector selector);
  void schedule(ScheduleSelector selector, float interval);
  void unschedule(ScheduleSelector selector);
  // Per-frame call of this node's update, at priority 0.
  void scheduleUpdate();
  void unscheduleUpdate();

  Component* getComponent(const std::string& name) const;

  // Detaches the current body (it leaves its world, no longer points at this node and is released); then,
  // given a body, takes it from any other node, retains it, centres the anchor point, keeps the scale the
  // body is made for and adds it to the world of this node's scene, when there is one.
  void setPhysicsBody(PhysicsBody* body);
  PhysicsBody* getPhysicsBody() const { return hasPhysicsBody_ ? extras_->physicsBody : nullptr; }
  // Takes this node's body, when it has one, out of its world; it stays attached.
  void removePhysicsBodyFromWorld();
  // The same for this node and every descendant, protected children included.
  void removePhysicsBodiesRecursively();

  // The protected children of a node that keeps some (ProtectedNode); null for any other node.
  virtual const Vector<Node*>* getProtectedChildList() const { return nullptr; }
  // Calls visit (a callable taking a Node*) on this node, then on every descendant, protected children
  // included: each node before its children, ordinary children before protected ones.
  template <class Visit>
  void forEachNodeOfSubtree(const Visit& visit) {
    visit(this);
    for (Node* child : children_) child->forEachNodeOfSubtree(visit);
    if (const Vector<Node*>* parts = getProtectedChildList()) {
      for (Node* part : *parts) part->forEachNodeOfSubtree(visit);
    }
  }

  GLProgramState* getGLProgramState() const { return glProgramState_; }
  GLProgram* getGLProgram() const;

  const Mat4& getModelViewTransform() const { return modelViewTransform_; }
  void setAdditionalTransform(const Mat4* additionalTransform);

  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;

  uint16_t getCameraMask() const { return cameraMask_; }
  bool isVisibleByVisitingCamera() const;

  int32_t getOrderOfArrival() const { return orderOfArrival_; }
  void setOrderOfArrival(int32_t orderOfArrival) { orderOfArrival_ = orderOfArrival; }

  bool isTransitionFinished() const { return transitionFinished_; }

  void setOnEnterCallback(std::function<void()> callback) { extras().onEnterCallback = std::move(callback); }
  void setOnExitCallback(std::function<void()> callback) { extras().onExitCallback = std::move(callback); }
  void setOnEnterTransitionFinishedCallback(std::function<void()> callback) {
    extras().onEnterTransitionFinishedCallback = std::move(callback);
  }
  void setOnExitTransitionStartCallback(std::function<void()> callback) {
    extras().onExitTransitionStartCallback = std::move(callback);
  }

  // Sibling order: local Z (through getLocalZOrder), then order of arrival.
  static bool childOrderLess(const Node* a, const Node* b);

  // The camera being rendered by Scene::render, or null.
  static Camera* getVisitingCamera() { return visitingCamera_; }
  static void setVisitingCamera(Camera* camera) { visitingCamera_ = camera; }

  // Hands out the next order of arrival.
  static int32_t nextOrderOfArrival() { return globalOrderOfArrival_++; }

  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

 protected:
  Node();
  ~Node() override;

  // Inserts without the checks of addChild; setTag chooses whether tag or name is applied.
  void insertChild(Node* child, int32_t localZOrder, int32_t tag, const std::string& name, bool setTag);
  void detachChild(Node* child, std::size_t index, bool cleanup);
  // Whether child may be added to this node; logs the reason when not.
  bool canAddChild(const Node* child, const char* caller) const;
  // For a node of a kind-2 script binding: offers its enter to the script engine, unless the engine is
  // itself calling in. True when the engine took the enter over; the caller then does nothing more.
  bool offerEnterToScript();

  uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
  // A node with a body follows it: takes the body's place, converted into the parent's space (whose transform
  // in the world is parentTransform), and its rotation.
  void updateTransformFromPhysics(const Mat4& parentTransform);
  // Called by the setters that move, scale or turn the node: the body no longer matches it.
  void physicsTransformChanged() {
    if (hasPhysicsBody_) tellPhysicsWorldOfTransformChange();
  }
  void tellPhysicsWorldOfTransformChange();
  // Siblings are visited one after another but lie apart in memory: a visit asks for the start of the child
  // kVisitAhead places on, so that the cache misses of several children overlap. kVisitedBytes covers the
  // fields of a node that a visit reads and writes (first in the node, see below) and the first fields of a
  // drawing subclass, which its draw reads (a sprite's material and render command).
  static constexpr std::size_t kVisitAhead = 3;
  static constexpr std::size_t kVisitedBytes = 576;
  void prefetchForVisit(std::size_t index) const;
  // The parent's transform times this node's own, into dst.
  void transform(const Mat4& parentTransform, Mat4* dst);
  void updateRotationQuat();
  void updateRotation3D();
  void markTransformDirty() {
    transformDirty_ = true;
    inverseDirty_ = true;
    transformUpdated_ = true;
  }

  bool enumerateChildrenRecursive(const Node* node, const std::string& name,
                                  const std::function<bool(Node*)>& callback) const;
  bool enumerateChildrenAtLevel(const Node* node, const std::string& name,
                                const std::function<bool(Node*)>& callback) const;

  // What few nodes use, kept out of the node so that every node stays small: the cached inverse of the
  // local transform, the additional transform, the name, the user's data, the components, the
  // life-cycle callbacks and the physics body. Made on first use.
  struct Extras {
    Mat4 inverse;
    Mat4 additionalTransform;
    std::string name;
    void* userData = nullptr;
    Ref* userObject = nullptr;                         // retained
    ComponentContainer* componentContainer = nullptr;  // owned
    std::function<void()> onEnterCallback;
    std::function<void()> onExitCallback;
    std::function<void()> onEnterTransitionFinishedCallback;
    std::function<void()> onExitTransitionStartCallback;
    PhysicsBody* physicsBody = nullptr;  // retained; hasPhysicsBody_ says whether there is one
    // The node's own scale when the body was attached: the body's scale is relative to it.
    float physicsScaleX = 1;
    float physicsScaleY = 1;
    // The node's rotation in the world, as last given to or taken from the body.
    float physicsRotation = 0;
    // The node's transform changed since it was last pushed into the body.
    bool physicsBodyTransformDirty = true;
    // Set while the node takes its body's transform: that move is no news for the world.
    bool takingTransformFromPhysics = false;
  };
  Extras& extras() const;
  // The name without a copy (empty when none was given).
  const std::string& storedName() const;

  // The fields that moving a node and visiting it read and write come first and together, so that a frame
  // touches few cache lines of each node (the first holds the reference count as well): the position and
  // the flags, the other inputs of the local transform, the links the visit follows, and the two matrices
  // it computes. The rest follow.
  Vec2 position_;
  float positionZ_ = 0;
  float globalZOrder_ = 0;
  int32_t localZOrder_ = 0;
  mutable bool transformDirty_ = true;
  mutable bool inverseDirty_ = true;
  bool transformUpdated_ = true;
  bool contentSizeDirty_ = true;
  bool visible_ = true;
  bool usingNormalizedPosition_ = false;
  bool normalizedPositionDirty_ = false;
  bool reorderChildDirty_ = false;
  // Whether the node has a physics body (kept in the extras): here, so that the visit's test of it reads
  // nothing more than the flags beside it.
  bool hasPhysicsBody_ = false;
  // Cleared only while syncPhysicsBodyTransform computes the model-view: the transform flags then stay
  // raised for the visit that draws, and the node does not take its body's transform back.
  bool clearTransformFlagsAfterVisit_ = true;
  uint16_t cameraMask_ = 1;
  float scaleX_ = 1;
  float scaleY_ = 1;
  float scaleZ_ = 1;
  float rotationZ_X_ = 0;
  float rotationZ_Y_ = 0;
  float skewX_ = 0;
  float skewY_ = 0;
  Vec2 anchorPointInPoints_;
  Size contentSize_;
  Quaternion rotationQuat_;
  // Read only when the local transform is rebuilt, with the fields above (they fill the room left before
  // the child vector).
  bool ignoreAnchorPointForPosition_ = false;
  bool useAdditionalTransform_ = false;
  Vector<Node*> children_;
  Node* parent_ = nullptr;
  Director* director_ = nullptr;
  GLProgramState* glProgramState_ = nullptr;
  Mat4 modelViewTransform_;  // read by every visit, so before the local transform, which only a move writes
  mutable Mat4 transform_;

  float rotationX_ = 0;
  float rotationY_ = 0;
  Vec2 normalizedPosition_;
  Vec2 anchorPoint_;
  int32_t tag_ = -1;
  int32_t orderOfArrival_ = 0;
  std::size_t hashOfName_ = 0;
  Scheduler* scheduler_ = nullptr;
  ActionManager* actionManager_ = nullptr;
  EventDispatcher* eventDispatcher_ = nullptr;
  bool running_ = false;
  bool transitionFinished_ = false;
  bool cascadeColorEnabled_ = false;
  bool cascadeOpacityEnabled_ = false;
  uint8_t displayedOpacity_ = 255;
  uint8_t realOpacity_ = 255;
  ColorRGB displayedColor_ = ColorRGB::WHITE;
  ColorRGB realColor_ = ColorRGB::WHITE;
  int32_t updateScriptHandler_ = 0;
  int32_t scriptType_ = 0;
  mutable std::unique_ptr<Extras> extras_;

  static int32_t globalOrderOfArrival_;
  static Camera* visitingCamera_;
};

}  // namespace mirelo
