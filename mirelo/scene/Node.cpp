/*
 * Implements the scene-graph node. Position, scale, rotation (kept both as Euler angles and a
 * quaternion), skew and anchor feed getNodeToParentTransform, which caches a matrix until a setter
 * marks it dirty. Each frame, visit walks the tree: it sorts children by local Z then order of
 * arrival, composes each model-view from the parent's, and draws the node between its negative-Z
 * children and the rest. Life-cycle calls cascade down the children and pause or resume the node's
 * entries in the action manager, scheduler and event dispatcher it retains. Rarely used state
 * lives in an Extras record made on first use.
 */
#include "mirelo/scene/Node.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <regex>

#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/foundation/MatrixKernels.h"
#include "mirelo/foundation/Scheduler.h"
#include "mirelo/foundation/ScriptEngineRegistry.h"
#include "mirelo/render/GLProgramState.h"
#include "mirelo/scene/ActionManager.h"
#include "mirelo/scene/Camera.h"
#include "mirelo/scene/Component.h"
#include "mirelo/scene/ComponentContainer.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/PhysicsBody.h"
#include "mirelo/scene/PhysicsWorld.h"
#include "mirelo/scene/Scene.h"

namespace mirelo {

int32_t Node::globalOrderOfArrival_ = 1;
// Null while no camera is visiting, in which case isVisibleByVisitingCamera lets every node draw.
Camera* Node::visitingCamera_ = nullptr;

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.29578f;

// The rotation, in degrees clockwise, that a transform gives the X axis.
float rotationInDegrees(const Mat4& transform) {
  // A transform turned 90 degrees counterclockwise has m[0]=0 and m[1]=1, giving -90.
  return -std::atan2(transform.m[1], transform.m[0]) * kDegreesPerRadian;
}

}  // namespace

Node::Node() {
  // Each service is retained only if the director has one; a node made with none keeps null, and
  // the guarded calls below then skip it.
  director_ = Director::getInstance();
  actionManager_ = director_->getActionManager();
  if (actionManager_ != nullptr) actionManager_->retain();
  scheduler_ = director_->getScheduler();
  if (scheduler_ != nullptr) scheduler_->retain();
  eventDispatcher_ = director_->getEventDispatcher();
  if (eventDispatcher_ != nullptr) eventDispatcher_->retain();
  // Without an installed engine the script type keeps its default.
  if (ScriptEngine* engine = ScriptEngineRegistry::installedEngine()) scriptType_ = engine->scriptKind();
}

Node::~Node() {
  if (updateScriptHandler_ != 0) {
    if (ScriptEngine* engine = ScriptEngineRegistry::installedEngine())
      engine->dropHandler(updateScriptHandler_);
  }
  if (extras_) safeRelease(extras_->userObject);
  safeRelease(glProgramState_);

  // Children still held elsewhere lose their pointer to this node before it goes.
  for (Node* child : children_) child->parent_ = nullptr;

  // Components are removed while their container still exists, and only then is the container
  // deleted.
  removeAllComponents();
  if (extras_) {
    delete extras_->componentContainer;
    extras_->componentContainer = nullptr;
  }
  setPhysicsBody(nullptr);

  // Actions, timers and listeners targeting this node are dropped before the services themselves
  // are released.
  if (actionManager_ != nullptr) actionManager_->removeAllActionsFromTarget(this);
  if (scheduler_ != nullptr) scheduler_->unscheduleAllForTarget(this);
  safeRelease(actionManager_);
  safeRelease(scheduler_);
  if (eventDispatcher_ != nullptr) eventDispatcher_->removeListenersForNode(this, false);
  safeRelease(eventDispatcher_);
  // The children are released by the vector's destructor, in order.
}

std::string Node::getDescription() const {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "<Node | Tag = %d", static_cast<int>(tag_));
  return buffer;
}

Node::Extras& Node::extras() const {
  // The record is made on first use, even from const getters such as getParentToNodeTransform.
  if (!extras_) extras_ = std::make_unique<Extras>();
  return *extras_;
}

const std::string& Node::storedName() const {
  static const std::string kNone;
  // Nodes without extras share one static empty string, so reading a name makes no record.
  return extras_ ? extras_->name : kNone;
}

void Node::setUserData(void* userData) {
  // Clearing the user data of a node that has no extras makes none.
  if (!userData && !extras_) return;
  extras().userData = userData;
}

// ---------------------------------------------------------------------------------------------
// Z order, tag, name, user data, program

void Node::setLocalZOrder(int32_t localZOrder) {
  // An unchanged Z returns early. Otherwise the parent gives the child a new order of arrival,
  // which moves it after its equal-Z siblings.
  if (localZOrder_ == localZOrder) return;
  localZOrder_ = localZOrder;
  if (parent_ != nullptr) parent_->reorderChild(this, localZOrder);
  if (eventDispatcher_ != nullptr) eventDispatcher_->markNodeDirty(this);
}

void Node::setGlobalZOrder(float globalZOrder) {
  if (globalZOrder_ == globalZOrder) return;
  globalZOrder_ = globalZOrder;
  if (eventDispatcher_ != nullptr) eventDispatcher_->markNodeDirty(this);
}

void Node::setName(const std::string& name) {
  // The hash is kept even for an empty name, because getChildByName compares hashes before
  // strings.
  hashOfName_ = std::hash<std::string>()(name);
  // Most nodes are never named (adding a child passes its empty name on): that needs no room.
  if (name.empty() && !extras_) return;
  extras().name = name;
}

void Node::setUserObject(Ref* userObject) {
  // The new object is retained before the old one is released, so setting the object already held
  // doesn't free it in between. A null object on a node without extras makes no record.
  safeRetain(userObject);
  if (!userObject && !extras_) return;
  safeRelease(extras().userObject);
  extras_->userObject = userObject;
}

void Node::setGLProgramState(GLProgramState* programState) {
  if (programState == glProgramState_) return;
  safeRelease(glProgramState_);
  glProgramState_ = programState;
  safeRetain(glProgramState_);
}

void Node::setGLProgram(GLProgram* program) {
  // When the program is the same, the current state is kept.
  if (glProgramState_ != nullptr && glProgramState_->getGLProgram() == program) return;
  safeRelease(glProgramState_);
  glProgramState_ = GLProgramState::getForProgram(program);
  safeRetain(glProgramState_);
}

GLProgram* Node::getGLProgram() const {
  return glProgramState_ != nullptr ? glProgramState_->getGLProgram() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Geometry setters

void Node::setScaleX(float scaleX) {
  // Equal values return without dirtying the transform or notifying physics.
  if (scaleX_ == scaleX) return;
  scaleX_ = scaleX;
  markTransformDirty();
  physicsTransformChanged();
}

void Node::setScaleY(float scaleY) {
  if (scaleY_ == scaleY) return;
  scaleY_ = scaleY;
  markTransformDirty();
  physicsTransformChanged();
}

void Node::setScaleZ(float scaleZ) {
  // The Z scale doesn't reach the physics body.
  if (scaleZ_ == scaleZ) return;
  scaleZ_ = scaleZ;
  markTransformDirty();
}

void Node::setScale(float scale) {
  if (scaleX_ == scale && scaleY_ == scale && scaleZ_ == scale) return;
  scaleX_ = scaleY_ = scaleZ_ = scale;
  markTransformDirty();
  physicsTransformChanged();
}

void Node::setScale(float scaleX, float scaleY) {
  if (scaleX_ == scaleX && scaleY_ == scaleY) return;
  scaleX_ = scaleX;
  scaleY_ = scaleY;
  markTransformDirty();
  physicsTransformChanged();
}

void Node::setPosition(const Vec2& position) {
  setPosition(position.x, position.y);
}

void Node::setPosition(float x, float y) {
  // Equal values return before usingNormalizedPosition_ is cleared, so setting the position a
  // normalized one already produced keeps the node normalized.
  if (position_.x == x && position_.y == y) return;
  position_.x = x;
  position_.y = y;
  markTransformDirty();
  usingNormalizedPosition_ = false;
  physicsTransformChanged();
}

void Node::getPosition(float* x, float* y) const {
  *x = position_.x;
  *y = position_.y;
}

void Node::setPositionX(float x) {
  setPosition(x, position_.y);
}

void Node::setPositionY(float y) {
  setPosition(position_.x, y);
}

void Node::setPositionZ(float positionZ) {
  if (positionZ_ == positionZ) return;
  positionZ_ = positionZ;
  markTransformDirty();
}

void Node::setPosition3D(const Vec3& position) {
  // Z is set first and brings no physics notification; X and Y then go through setPosition, which
  // leaves normalized mode.
  setPositionZ(position.z);
  setPosition(position.x, position.y);
}

void Node::setNormalizedPosition(const Vec2& position) {
  if (normalizedPosition_.equals(position)) return;
  // The value is only stored here; processParentFlags turns it into a position from the parent's
  // content size at the next visit.
  normalizedPosition_ = position;
  usingNormalizedPosition_ = true;
  normalizedPositionDirty_ = true;
  markTransformDirty();
  physicsTransformChanged();
}

void Node::setSkewX(float skewX) {
  if (skewX_ == skewX) return;
  skewX_ = skewX;
  markTransformDirty();
}

void Node::setSkewY(float skewY) {
  if (skewY_ == skewY) return;
  skewY_ = skewY;
  markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchorPoint) {
  // A body is placed at its node's centre: any other anchor is refused, quietly, as node operations are.
  if (hasPhysicsBody_ && !anchorPoint.equals(Vec2(0.5f, 0.5f))) return;
  if (anchorPoint.equals(anchorPoint_)) return;
  anchorPoint_ = anchorPoint;
  // An anchor of (0.5,0.5) on a 100 by 50 node gives (50,25) in points.
  anchorPointInPoints_ = Vec2(contentSize_.width * anchorPoint_.x, contentSize_.height * anchorPoint_.y);
  markTransformDirty();
}

void Node::setContentSize(const Size& contentSize) {
  if (contentSize.equals(contentSize_)) return;
  contentSize_ = contentSize;
  anchorPointInPoints_ = Vec2(contentSize_.width * anchorPoint_.x, contentSize_.height * anchorPoint_.y);
  markTransformDirty();
  // Raises FLAGS_CONTENT_SIZE_DIRTY at the next visit, which makes normalized children recompute
  // their positions.
  contentSizeDirty_ = true;
}

void Node::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // Only showing the node dirties the transform, because a hidden node's visit returns before
  // processing its flags.
  if (visible_) markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
  if (ignore == ignoreAnchorPointForPosition_) return;
  ignoreAnchorPointForPosition_ = ignore;
  markTransformDirty();
}

// ---------------------------------------------------------------------------------------------
// Rotation

void Node::setRotation(float rotation) {
  // Both Z angles: after setRotationSkewY a rotation equal to the X angle alone must still
  // straighten the node.
  if (rotationZ_X_ == rotation && rotationZ_Y_ == rotation) return;
  rotationZ_X_ = rotationZ_Y_ = rotation;
  markTransformDirty();
  physicsTransformChanged();
  // Of the rotation setters, only this one notifies physics.
  updateRotationQuat();
}

void Node::setRotationSkewX(float rotationX) {
  if (rotationZ_X_ == rotationX) return;
  rotationZ_X_ = rotationX;
  markTransformDirty();
  updateRotationQuat();
}

void Node::setRotationSkewY(float rotationY) {
  if (rotationZ_Y_ == rotationY) return;
  rotationZ_Y_ = rotationY;
  markTransformDirty();
  updateRotationQuat();
}

void Node::setRotation3D(const Vec3& rotation) {
  if (rotationX_ == rotation.x && rotationY_ == rotation.y && rotationZ_X_ == rotation.z &&
      rotationZ_Y_ == rotation.z) {
    return;
  }
  markTransformDirty();
  rotationX_ = rotation.x;
  rotationY_ = rotation.y;
  rotationZ_Y_ = rotationZ_X_ = rotation.z;
  updateRotationQuat();
}

void Node::setRotationQuat(const Quaternion& quat) {
  // The quaternion is kept as given, and the Euler angles are derived from it.
  rotationQuat_ = quat;
  updateRotation3D();
  markTransformDirty();
}

void Node::updateRotationQuat() {
  const float halfRadx = rotationX_ * kRadiansPerDegree / 2.f;
  const float halfRady = rotationY_ * kRadiansPerDegree / 2.f;
  // When the two Z angles differ, the quaternion holds no Z part and getNodeToParentTransform
  // applies them itself. The minus turns the clockwise angle into a counterclockwise one.
  const float halfRadz = rotationZ_X_ == rotationZ_Y_ ? -rotationZ_X_ * kRadiansPerDegree / 2.f : 0;
  const float coshalfRadx = std::cos(halfRadx), sinhalfRadx = std::sin(halfRadx);
  const float coshalfRady = std::cos(halfRady), sinhalfRady = std::sin(halfRady);
  const float coshalfRadz = std::cos(halfRadz), sinhalfRadz = std::sin(halfRadz);
  rotationQuat_.x = sinhalfRadx * coshalfRady * coshalfRadz - coshalfRadx * sinhalfRady * sinhalfRadz;
  rotationQuat_.y = coshalfRadx * sinhalfRady * coshalfRadz + sinhalfRadx * coshalfRady * sinhalfRadz;
  rotationQuat_.z = coshalfRadx * coshalfRady * sinhalfRadz - sinhalfRadx * sinhalfRady * coshalfRadz;
  rotationQuat_.w = coshalfRadx * coshalfRady * coshalfRadz + sinhalfRadx * sinhalfRady * sinhalfRadz;
}

void Node::updateRotation3D() {
  const float x = rotationQuat_.x, y = rotationQuat_.y, z = rotationQuat_.z, w = rotationQuat_.w;
  // Roll about X from the quaternion, in radians until converted below.
  rotationX_ = std::atan2(2.f * (w * x + y * z), 1.f - 2.f * (x * x + y * y));
  // Rounding can push the sine a hair past 1, where asin gives NaN.
  const float sy = std::clamp(2.f * (w * y - z * x), -1.f, 1.f);
  rotationY_ = std::asin(sy);
  // Two-argument arc tangent: the quotient form loses the quadrant beyond +-90 degrees.
  rotationZ_X_ = std::atan2(2.f * (w * z + x * y), 1.f - 2.f * (y * y + z * z));
  rotationX_ *= kDegreesPerRadian;
  rotationY_ *= kDegreesPerRadian;
  // Both Z angles end equal, so setting a quaternion removes any rotation skew; the result is
  // negated back to clockwise.
  rotationZ_X_ = rotationZ_Y_ = -rotationZ_X_ * kDegreesPerRadian;
}

// ---------------------------------------------------------------------------------------------
// Children

bool Node::canAddChild(const Node* child, const char* caller) const {
  // Null, already parented or cyclic children are refused with a log message, never an exception.
  if (child == nullptr) {
    logMessage("%s: refusing a null child", caller);
    return false;
  }
  if (child->parent_ != nullptr) {
    logMessage("%s: refusing child %s: it already has a parent", caller, child->getDescription().c_str());
    return false;
  }
  // Walks from this node up the parents, because adding one of a node's own ancestors under it
  // would make a cycle.
  for (const Node* node = this; node != nullptr; node = node->parent_) {
    if (node == child) {
      logMessage("%s: refusing child %s: it is this node or one of its ancestors", caller,
                 child->getDescription().c_str());
      return false;
    }
  }
  return true;
}

void Node::addChild(Node* child, int32_t localZOrder, int32_t tag) {
  if (!canAddChild(child, "Node::addChild")) return;
  // The tag is set and the name left alone; the empty string is not used.
  insertChild(child, localZOrder, tag, "", true);
}

void Node::addChild(Node* child, int32_t localZOrder, const std::string& name) {
  if (!canAddChild(child, "Node::addChild")) return;
  // With setTag false only the name is set, and the -1 is ignored.
  insertChild(child, localZOrder, -1, name, false);
}

void Node::addChild(Node* child, int32_t localZOrder) {
  if (child == nullptr) {
    logMessage("Node::addChild: refusing a null child");
    return;
  }
  // The child's current name is passed back, which reapplies it and leaves its tag as it was.
  addChild(child, localZOrder, child->getName());
}

void Node::addChild(Node* child) {
  if (child == nullptr) {
    logMessage("Node::addChild: refusing a null child");
    return;
  }
  addChild(child, child->getLocalZOrder(), child->getName());
}

void Node::insertChild(Node* child, int32_t localZOrder, int32_t tag, const std::string& name, bool setTag) {
  if (children_.empty()) children_.reserve(4);
  // Makes the next visit pass FLAGS_TRANSFORM_DIRTY down, so the new child's model-view gets
  // computed.
  transformUpdated_ = true;
  // The children are sorted at the next visit, not here.
  reorderChildDirty_ = true;
  children_.pushBack(child);
  // Written directly, because setLocalZOrder would return early on an equal value and call
  // reorderChild on a parent not yet set.
  child->localZOrder_ = localZOrder;
  if (setTag) {
    child->setTag(tag);
  } else {
    child->setName(name);
  }
  child->setParent(this);
  // A later order of arrival sorts the child after children of the same Z already present.
  child->setOrderOfArrival(nextOrderOfArrival());
  if (Scene* scene = getScene(); scene != nullptr && scene->getPhysicsWorld() != nullptr)
    scene->addChildToPhysicsWorld(child);

  // Adding to a running parent enters the child now, and passes on a finished transition too, so
  // it catches up with its siblings.
  if (running_) {
    child->onEnter();
    if (transitionFinished_) child->onEnterTransitionFinished();
  }
  // Recomputes this node's displayed colour and opacity and passes them down, to the new child as
  // well.
  if (cascadeColorEnabled_) updateCascadeColor();
  if (cascadeOpacityEnabled_) updateCascadeOpacity();
}

Node* Node::getChildByTag(int32_t tag) const {
  for (Node* child : children_) {
    // Returns the first match in the current order, which is sorted only at visits; tags may
    // repeat.
    if (child->tag_ == tag) return child;
  }
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  const std::size_t hash = std::hash<std::string>()(name);
  for (Node* child : children_) {
    // The hash check is cheap, and the string compare rules out a collision.
    if (child->hashOfName_ == hash && child->storedName() == name) return child;
  }
  return nullptr;
}

void Node::enumerateChildren(const std::string& name, std::function<bool(Node*)> callback) const {
  if (!callback) return;
  std::string pattern = name;
  bool searchRecursively = false;
  // A "//" prefix searches every depth. A trailing "/.." is dropped and a level matching any
  // alphanumeric name is put in front, so "//a/.." becomes "[[:alnum:]]+/a". Shorter patterns are
  // used as they are.
  if (pattern.size() >= 3) {
    if (pattern.compare(0, 2, "//") == 0) {
      searchRecursively = true;
      pattern.erase(0, 2);
    }
    if (pattern.size() >= 4 && pattern.compare(pattern.size() - 3, 3, "/..") == 0) {
      pattern.erase(pattern.size() - 3);
      pattern.insert(0, "[[:alnum:]]+/");
    }
  }
  if (searchRecursively) {
    enumerateChildrenRecursive(this, pattern, callback);
  } else {
    enumerateChildrenAtLevel(this, pattern, callback);
  }
}

// Tries the whole pattern below this node, then below each child, depth first; a callback
// returning true ends the whole search.
bool Node::enumerateChildrenRecursive(const Node* node, const std::string& name,
                                      const std::function<bool(Node*)>& callback) const {
  if (enumerateChildrenAtLevel(node, name, callback)) return true;
  for (Node* child : node->getChildren()) {
    if (enumerateChildrenRecursive(child, name, callback)) return true;
  }
  return false;
}

bool Node::enumerateChildrenAtLevel(const Node* node, const std::string& name,
                                    const std::function<bool(Node*)>& callback) const {
  std::string levelPattern = name;
  std::string rest;
  bool hasRest = false;
  const std::size_t slash = name.find('/');
  if (slash != std::string::npos) {
    levelPattern = name.substr(0, slash);
    rest = name.substr(slash + 1);
    hasRest = true;
  }

  // The pattern comes from the caller: a malformed one matches nothing rather than escaping as an
  // exception.
  std::regex expression;
  try {
    // The expression is compiled anew for each level of each call.
    expression = std::regex(levelPattern, std::regex::ECMAScript);
  } catch (const std::regex_error& error) {
    logMessage("Node::enumerateChildren: bad name pattern \"%s\": %s", levelPattern.c_str(), error.what());
    return false;
  }

  for (Node* child : node->getChildren()) {
    bool matches = false;
    try {
      // Matching can throw as well, on patterns too complex to run.
      matches = std::regex_match(child->getName(), expression);
    } catch (const std::regex_error& error) {
      logMessage("Node::enumerateChildren: pattern \"%s\" failed: %s", levelPattern.c_str(), error.what());
      return false;
    }
    if (!matches) continue;
    if (hasRest) {
      // A match with more levels to go is searched below, not passed to the callback.
      if (enumerateChildrenAtLevel(child, rest, callback)) return true;
    } else if (callback(child)) {
      return true;
    }
  }
  return false;
}

void Node::setParent(Node* parent) {
  parent_ = parent;
  markTransformDirty();
}

Scene* Node::getScene() const {
  if (parent_ == nullptr) return nullptr;
  const Node* root = parent_;
  while (root->parent_ != nullptr) root = root->parent_;
  // Returns null for a node with no parent, a scene itself included, and when the root is not a
  // Scene.
  return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::removeFromParent() {
  // Removal with cleanup stops the node's actions and timers.
  removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (parent_ != nullptr) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
  if (children_.empty()) return;
  const std::ptrdiff_t index = children_.getIndex(child);
  // A node that is not a child has an index below zero, and nothing happens.
  if (index >= 0) detachChild(child, static_cast<std::size_t>(index), cleanup);
}

void Node::removeChildByTag(int32_t tag, bool cleanup) {
  if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
  if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren() {
  removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  // A snapshot, held for the walk: onExit or cleanup of one child may change the child list.
  Vector<Node*> children(children_);
  for (Node* child : children) {
    // Skips a child that an earlier child's callbacks already detached or moved elsewhere.
    if (child->parent_ != this) continue;
    if (running_) {
      child->onExitTransitionStart();
      child->onExit();
    }
    // Bodies leave the physics world before cleanup and before the parent pointer is cleared.
    child->removePhysicsBodiesRecursively();
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
  }
  // Only the children detached by this walk leave; anything added meanwhile stays.
  Vector<Node*> kept;
  for (Node* child : children_) {
    if (child->parent_ == this) kept.pushBack(child);
  }
  children_ = std::move(kept);
}

void Node::detachChild(Node* child, std::size_t index, bool cleanup) {
  // Held until the end: onExit or cleanup may remove it elsewhere.
  child->retain();
  if (running_) {
    child->onExitTransitionStart();
    child->onExit();
  }
  child->removePhysicsBodiesRecursively();
  if (cleanup) child->cleanup();
  child->setParent(nullptr);
  // The callbacks above may have reordered or changed the child list.
  if (index >= children_.size() || children_.at(index) != child) {
    const std::ptrdiff_t found = children_.getIndex(child);
    if (found >= 0) children_.erase(static_cast<std::size_t>(found));
  } else {
    children_.erase(index);
  }
  child->release();
}

void Node::reorderChild(Node* child, int32_t localZOrder) {
  if (child == nullptr) return;
  reorderChildDirty_ = true;
  // A new order of arrival puts the child after its equal-Z siblings: with a and b at Z 0 added in
  // that order, reordering a to 0 moves it behind b.
  child->setOrderOfArrival(nextOrderOfArrival());
  child->localZOrder_ = localZOrder;
}

bool Node::childOrderLess(const Node* a, const Node* b) {
  const int32_t za = a->getLocalZOrder();
  const int32_t zb = b->getLocalZOrder();
  // Ties in Z fall to the order of arrival, earlier first.
  return za < zb || (za == zb && a->orderOfArrival_ < b->orderOfArrival_);
}

void Node::sortAllChildren() {
  // A clean list isn't sorted again; insertChild and reorderChild raise the flag.
  if (!reorderChildDirty_) return;
  std::sort(children_.begin(), children_.end(), childOrderLess);
  reorderChildDirty_ = false;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

namespace {

// A script binding of kind 2 may take over the node's own handling of the event.
bool scriptConsumes(int32_t scriptType, Node* node, NodeScriptAction action) {
  if (scriptType != 2) return false;
  // When this returns true, the calling handler returns at once, skipping the node's own work and
  // its children.
  return ScriptEngineRegistry::getInstance()->sendNodeEventOrClearScriptFlag(node, action);
}

void scriptNotify(int32_t scriptType, Node* node, NodeScriptAction action) {
  // Kind 1 bindings are only told, after the node has done its own work.
  if (scriptType == 1) ScriptEngineRegistry::getInstance()->sendNodeEvent(node, action);
}

}  // namespace

bool Node::offerEnterToScript() {
  // Only nodes of script kind 2 offer the event to the registry.
  return scriptType_ == 2 &&
         ScriptEngineRegistry::getInstance()->sendNodeEventUnlessInScript(this, NodeScriptAction::Enter);
}

void Node::onEnter() {
  // The user callback runs first, even when a script then takes over the event.
  if (extras_ && extras_->onEnterCallback) extras_->onEnterCallback();
  if (scriptConsumes(scriptType_, this, NodeScriptAction::Enter)) return;
  // Reset here and raised again by onEnterTransitionFinished.
  transitionFinished_ = false;
  // Index walk: a child's onEnter may add siblings.
  for (std::size_t i = 0; i < children_.size(); ++i) children_.at(i)->onEnter();
  // Resuming starts the actions and timers that were queued as paused while the node wasn't
  // running.
  resume();
  running_ = true;
  scriptNotify(scriptType_, this, NodeScriptAction::Enter);
}

void Node::onEnterTransitionFinished() {
  if (extras_ && extras_->onEnterTransitionFinishedCallback) extras_->onEnterTransitionFinishedCallback();
  if (scriptConsumes(scriptType_, this, NodeScriptAction::EnterTransitionDidFinish)) return;
  transitionFinished_ = true;
  for (std::size_t i = 0; i < children_.size(); ++i) children_.at(i)->onEnterTransitionFinished();
  scriptNotify(scriptType_, this, NodeScriptAction::EnterTransitionDidFinish);
}

void Node::onExitTransitionStart() {
  if (extras_ && extras_->onExitTransitionStartCallback) extras_->onExitTransitionStartCallback();
  if (scriptConsumes(scriptType_, this, NodeScriptAction::ExitTransitionDidStart)) return;
  for (std::size_t i = 0; i < children_.size(); ++i) children_.at(i)->onExitTransitionStart();
  scriptNotify(scriptType_, this, NodeScriptAction::ExitTransitionDidStart);
}

void Node::onExit() {
  if (extras_ && extras_->onExitCallback) extras_->onExitCallback();
  if (scriptConsumes(scriptType_, this, NodeScriptAction::Exit)) return;
  // The node pauses before its children exit, the reverse of onEnter's order.
  pause();
  running_ = false;
  for (std::size_t i = 0; i < children_.size(); ++i) children_.at(i)->onExit();
  scriptNotify(scriptType_, this, NodeScriptAction::Exit);
}

void Node::cleanup() {
  stopAllActions();
  if (scheduler_ != nullptr) scheduler_->unscheduleAllForTarget(this);
  // Any nonzero script kind, not just 1 or 2, is told of the cleanup as an Exit event.
  if (scriptType_ != 0) ScriptEngineRegistry::getInstance()->sendNodeEvent(this, NodeScriptAction::Exit);
  // Recurses without removing anything, so the children stay attached.
  for (std::size_t i = 0; i < children_.size(); ++i) children_.at(i)->cleanup();
}

// ---------------------------------------------------------------------------------------------
// Services: actions, timers, listeners

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
  if (dispatcher == eventDispatcher_) return;
  // Listeners registered with the old dispatcher are removed, not moved; the new dispatcher is
  // retained before the old one is released.
  if (eventDispatcher_ != nullptr) eventDispatcher_->removeListenersForNode(this, false);
  safeRetain(dispatcher);
  safeRelease(eventDispatcher_);
  eventDispatcher_ = dispatcher;
}

void Node::setActionManager(ActionManager* actionManager) {
  if (actionManager == actionManager_) return;
  // Actions on the old manager are dropped, not carried over.
  if (actionManager_ != nullptr) actionManager_->removeAllActionsFromTarget(this);
  safeRetain(actionManager);
  safeRelease(actionManager_);
  actionManager_ = actionManager;
}

void Node::setScheduler(Scheduler* scheduler) {
  if (scheduler == scheduler_) return;
  // Timers on the old scheduler are dropped, not carried over.
  if (scheduler_ != nullptr) scheduler_->unscheduleAllForTarget(this);
  safeRetain(scheduler);
  safeRelease(scheduler_);
  scheduler_ = scheduler;
}

Action* Node::runAction(Action* action) {
  if (action == nullptr) {
    logMessage("Node::runAction: refusing a null action");
    return nullptr;
  }
  // The action is added paused when the node isn't running, and onEnter's resume starts it. With
  // no manager, the action is returned without being run.
  if (actionManager_ != nullptr) actionManager_->addAction(action, this, !running_);
  return action;
}

void Node::stopAllActions() {
  if (actionManager_ != nullptr) actionManager_->removeAllActionsFromTarget(this);
}

void Node::stopActionByTag(int32_t tag) {
  if (actionManager_ != nullptr) actionManager_->removeActionByTag(tag, this);
}

void Node::schedule(ScheduleSelector selector) {
  schedule(selector, 0);
}

void Node::schedule(ScheduleSelector selector, float interval) {
  if (selector == nullptr || scheduler_ == nullptr) return;
  // Repeats forever with no delay, paused until the node runs.
  scheduler_->schedule(selector, this, interval, kRepeatForever, 0, !running_);
}

void Node::unschedule(ScheduleSelector selector) {
  if (selector == nullptr || scheduler_ == nullptr) return;
  scheduler_->unschedule(selector, this);
}

void Node::scheduleUpdate() {
  if (scheduler_ != nullptr) scheduler_->scheduleUpdate(this, 0, !running_);
}

void Node::unscheduleUpdate() {
  if (scheduler_ != nullptr) scheduler_->unscheduleUpdate(this);
  // The script's update handler is dropped as well and its id cleared, so the destructor won't
  // drop it a second time.
  if (updateScriptHandler_ != 0) {
    if (ScriptEngine* engine = ScriptEngineRegistry::installedEngine())
      engine->dropHandler(updateScriptHandler_);
    updateScriptHandler_ = 0;
  }
}

void Node::pause() {
  if (scheduler_ != nullptr) scheduler_->pauseTarget(this);
  if (actionManager_ != nullptr) actionManager_->pauseTarget(this);
  if (eventDispatcher_ != nullptr) eventDispatcher_->pauseListenersForNode(this, false);
}

void Node::resume() {
  if (scheduler_ != nullptr) scheduler_->resumeTarget(this);
  if (actionManager_ != nullptr) actionManager_->resumeTarget(this);
  if (eventDispatcher_ != nullptr) eventDispatcher_->resumeListenersForNode(this, false);
}

void Node::update(float delta) {
  // The script handler is called first, then the components, which are skipped when there are
  // none.
  if (updateScriptHandler_ != 0)
    ScriptEngineRegistry::getInstance()->sendScheduleEvent(updateScriptHandler_, delta, this);
  ComponentContainer* container = extras_ ? extras_->componentContainer : nullptr;
  if (container != nullptr && !container->isEmpty()) container->visit(delta);
}

void Node::updateTransform() {
  // Only passes the call on to each child.
  for (std::size_t i = 0; i < children_.size(); ++i) children_.at(i)->updateTransform();
}

// ---------------------------------------------------------------------------------------------
// Components

bool Node::addComponent(Component* component) {
  ComponentContainer*& container = extras().componentContainer;
  // The container is made on first add and deleted by the destructor.
  if (container == nullptr) container = new ComponentContainer(this);
  return container->add(component);
}

bool Node::removeComponent(const std::string& name) {
  // Returns false when no component was ever added.
  return extras_ && extras_->componentContainer != nullptr && extras_->componentContainer->remove(name);
}

bool Node::removeComponent(Component* component) {
  return extras_ && extras_->componentContainer != nullptr && extras_->componentContainer->remove(component);
}

void Node::removeAllComponents() {
  if (extras_ && extras_->componentContainer != nullptr) extras_->componentContainer->removeAll();
}

Component* Node::getComponent(const std::string& name) const {
  return extras_ && extras_->componentContainer != nullptr ? extras_->componentContainer->get(name) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Transforms

const Mat4& Node::getNodeToParentTransform() const {
  // The cached matrix is returned until a setter marks it dirty.
  if (!transformDirty_) return transform_;

  float x = position_.x;
  float y = position_.y;
  const float z = positionZ_;
  // With the anchor ignored, the position names the lower-left corner: an anchor of (50,25) at
  // scale 1 adds 50 and 25 here, which the anchor translation below takes off again.
  if (ignoreAnchorPointForPosition_) {
    x += anchorPointInPoints_.x;
    y += anchorPointInPoints_.y;
  }
  const bool needsSkewMatrix = skewX_ != 0 || skewY_ != 0;
  // The anchor times the scale: (50,25) at scale 2 gives (100,50).
  const Vec2 anchorPoint(anchorPointInPoints_.x * scaleX_, anchorPointInPoints_.y * scaleY_);

  // Unequal Z angles count as rotated, since that skew lies outside the quaternion.
  const bool unrotated = rotationQuat_.x == 0 && rotationQuat_.y == 0 && rotationQuat_.z == 0 &&
                         rotationQuat_.w == 1 && rotationZ_X_ == rotationZ_Y_;
  float* m = transform_.m;
  if (unrotated && !needsSkewMatrix) {
    // The common case of a node moved every frame: the products below reduce to the scale and a
    // translation by the position less the anchor, written directly (the same numbers, without two matrix
    // products) and a column at a time, as the product with the parent's transform reads them back.
    MatrixKernels::scaleTranslation(scaleX_, scaleY_, scaleZ_, x - anchorPoint.x, y - anchorPoint.y, z, m);
  } else {
    Mat4 translation;
    if (needsSkewMatrix) {
      Mat4::createTranslation(x + anchorPoint.x, y + anchorPoint.y, z, &translation);
    } else {
      Mat4::createTranslation(x, y, z, &translation);
    }

    Mat4 rotation;
    Mat4::createRotation(rotationQuat_, &rotation);
    // When the Z angles differ, the x and y rows of the first three columns are mixed so that the
    // node's X axis turns by rotationZ_Y_ and its Y axis by rotationZ_X_. With equal angles this
    // would be a plain rotation.
    if (rotationZ_X_ != rotationZ_Y_) {
      const float radiansX = -rotationZ_X_ * kRadiansPerDegree;
      const float radiansY = -rotationZ_Y_ * kRadiansPerDegree;
      const float cx = std::cos(radiansX), sx = std::sin(radiansX);
      const float cy = std::cos(radiansY), sy = std::sin(radiansY);
      float* r = rotation.m;
      for (int column = 0; column < 3; ++column) {
        const float a = r[column * 4];
        const float b = r[column * 4 + 1];
        r[column * 4] = cy * a - sx * b;
        r[column * 4 + 1] = sy * a + cx * b;
      }
    }

    // Translation, then rotation, then the pre-scaled anchor taken off, in matrix order.
    transform_ = translation * rotation;
    transform_.translate(-anchorPoint.x, -anchorPoint.y, 0);
    // Scaling the first three columns right-multiplies by the scale but leaves the translation
    // column alone, which is why the anchor was pre-scaled: T·R·T(-s·a)·S equals T·R·S·T(-a).
    if (scaleX_ != 1.f) {
      m[0] *= scaleX_;
      m[1] *= scaleX_;
      m[2] *= scaleX_;
    }
    if (scaleY_ != 1.f) {
      m[4] *= scaleY_;
      m[5] *= scaleY_;
      m[6] *= scaleY_;
    }
    if (scaleZ_ != 1.f) {
      m[8] *= scaleZ_;
      m[9] *= scaleZ_;
      m[10] *= scaleZ_;
    }
  }

  if (needsSkewMatrix) {
    Mat4 skew;
    // Skew X shears x by y (m[4]) and skew Y shears y by x (m[1]), both as tangents of the angles
    // in degrees.
    skew.m[1] = std::tan(skewY_ * kRadiansPerDegree);
    skew.m[4] = std::tan(skewX_ * kRadiansPerDegree);
    transform_ = transform_ * skew;
    if (!anchorPointInPoints_.equals(Vec2(0, 0))) {
      // Right-multiplies by a translation of minus the anchor in points, in x and y, so the skew
      // acts about the anchor.
      m[12] -= m[0] * anchorPointInPoints_.x + m[4] * anchorPointInPoints_.y;
      m[13] -= m[1] * anchorPointInPoints_.x + m[5] * anchorPointInPoints_.y;
    }
  }

  // Right-multiplied, so the additional transform acts on points first, in the node's own space.
  if (useAdditionalTransform_) transform_ = transform_ * extras_->additionalTransform;
  transformDirty_ = false;
  return transform_;
}

void Node::setNodeToParentTransform(const Mat4& transform) {
  transform_ = transform;
  transformDirty_ = false;
  // The given matrix stays until a setter marks the transform dirty; transformUpdated_ makes the
  // next visit recompute the model-view.
  transformUpdated_ = true;
}

void Node::setAdditionalTransform(const Mat4* additionalTransform) {
  if (additionalTransform == nullptr) {
    // Null switches the additional transform off; the stored matrix is kept but unused.
    useAdditionalTransform_ = false;
  } else {
    extras().additionalTransform = *additionalTransform;
    useAdditionalTransform_ = true;
  }
  markTransformDirty();
}

AffineTransform Node::getNodeToParentAffineTransform() const {
  AffineTransform result;
  mat4ToAffineTransform(getNodeToParentTransform(), &result);
  return result;
}

const Mat4& Node::getParentToNodeTransform() const {
  // Recomputed when inverseDirty_ is raised or no record exists yet, and stored in the extras.
  if (inverseDirty_ || !extras_) {
    extras().inverse = getNodeToParentTransform().getInversed();
    inverseDirty_ = false;
  }
  return extras_->inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const {
  AffineTransform result;
  mat4ToAffineTransform(getParentToNodeTransform(), &result);
  return result;
}

Mat4 Node::getNodeToWorldTransform() const {
  Mat4 t = getNodeToParentTransform();
  // Each ancestor's matrix is multiplied on the left, from the parent up to the root.
  for (const Node* p = parent_; p != nullptr; p = p->parent_) t = p->getNodeToParentTransform() * t;
  return t;
}

AffineTransform Node::getNodeToWorldAffineTransform() const {
  AffineTransform t = getNodeToParentAffineTransform();
  for (const Node* p = parent_; p != nullptr; p = p->parent_) {
    t = affineTransformConcat(t, p->getNodeToParentAffineTransform());
  }
  return t;
}

Mat4 Node::getWorldToNodeTransform() const {
  // Inverted anew on each call, unlike the parent-to-node inverse.
  return getNodeToWorldTransform().getInversed();
}

AffineTransform Node::getWorldToNodeAffineTransform() const {
  return affineTransformInvert(getNodeToWorldAffineTransform());
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
  Vec3 result;
  // A w of 1 makes translations apply to the point.
  getWorldToNodeTransform().transformVector(worldPoint.x, worldPoint.y, 0, 1, &result);
  return Vec2(result.x, result.y);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
  Vec3 result;
  getNodeToWorldTransform().transformVector(nodePoint.x, nodePoint.y, 0, 1, &result);
  return Vec2(result.x, result.y);
}

Rect Node::getBoundingBox() const {
  const Rect rect(0, 0, contentSize_.width, contentSize_.height);
  return rectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

// ---------------------------------------------------------------------------------------------
// Visiting

void Node::transform(const Mat4& parentTransform, Mat4* dst) {
  // Most nodes that move are only placed (and perhaps scaled): their product with the parent's takes a
  // quarter of the work of a full one.
  const Mat4& local = getNodeToParentTransform();
  if (!MatrixKernels::multiplyScaleTranslation(parentTransform.m, local.m, dst->m))
    Mat4::multiply(parentTransform, local, dst);
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
  // The world may have moved the body since the last visit.
  if (hasPhysicsBody_ && clearTransformFlagsAfterVisit_) updateTransformFromPhysics(parentTransform);

  // A root node has no parent whose size a normalized position could refer to: it keeps its position.
  if (usingNormalizedPosition_ && parent_ != nullptr &&
      ((parentFlags & FLAGS_CONTENT_SIZE_DIRTY) != 0 || normalizedPositionDirty_)) {
    // A normalized (0.5,0.25) under a 200 by 100 parent gives (100,25).
    const Size& size = parent_->getContentSize();
    position_.x = normalizedPosition_.x * size.width;
    position_.y = normalizedPosition_.y * size.height;
    markTransformDirty();
    normalizedPositionDirty_ = false;
  }

  uint32_t flags = parentFlags;
  // The node's own flags join the parent's, and its children get the union.
  flags |= transformUpdated_ ? uint32_t{FLAGS_TRANSFORM_DIRTY} : 0u;
  flags |= contentSizeDirty_ ? uint32_t{FLAGS_CONTENT_SIZE_DIRTY} : 0u;
  // The node's own flags are raised only when flags has a dirty bit: outside this branch there is nothing to
  // clear, and an unchanged node's visit does not read the clear-after-visit field.
  if ((flags & FLAGS_DIRTY_MASK) != 0) {
    // The model-view is recomputed only when some dirty bit is set; otherwise the last one is
    // kept.
    transform(parentTransform, &modelViewTransform_);
    // The flags stay raised during the physics sync, so the visit that follows still sees them.
    if (clearTransformFlagsAfterVisit_) {
      transformUpdated_ = false;
      contentSizeDirty_ = false;
    }
  }
  return flags;
}

bool Node::isVisibleByVisitingCamera() const {
  // Camera flag 2 and mask 1 share no bit, so the node isn't drawn, though its children are still
  // visited and checked against their own masks.
  return visitingCamera_ == nullptr || (visitingCamera_->getCameraFlag() & cameraMask_) != 0;
}

void Node::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

void Node::draw() {
  // Draws with the model-view of the last visit.
  draw(director_->getRenderer(), modelViewTransform_, FLAGS_TRANSFORM_DIRTY);
}

void Node::visit() {
  // A copy: the visit pushes the stack, which may move its top.
  const Mat4 top = director_->getMatrix(MatrixStackType::MODELVIEW);
  visit(director_->getRenderer(), top, FLAGS_TRANSFORM_DIRTY);
}

void Node::prefetchForVisit(std::size_t index) const {
  // Prefetching is only a hint: an index out of range does nothing, and no result changes.
  if (index >= children_.size()) return;
  const auto* node = reinterpret_cast<const char*>(children_.at(index));
  for (std::size_t line = 0; line < kVisitedBytes; line += 64) __builtin_prefetch(node + line);
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // A hidden node skips its whole subtree.
  if (!visible_) return;

  const uint32_t flags = processParentFlags(parentTransform, parentFlags);

  // This node's model-view stays on top of the stack while its children are visited and is popped
  // at the end.
  director_->pushMatrix(MatrixStackType::MODELVIEW, modelViewTransform_);

  const bool visibleByCamera = isVisibleByVisitingCamera();

  if (!children_.empty()) {
    sortAllChildren();
    std::size_t i = 0;
    for (; i < children_.size(); ++i) {
      Node* child = children_.at(i);
      // Children with negative Z are visited before the node draws, so they are drawn behind it; Z
      // 0 and up come after.
      if (child->localZOrder_ >= 0) break;
      prefetchForVisit(i + kVisitAhead);
      child->visit(renderer, modelViewTransform_, flags);
    }
    // The camera check gates only this node's draw, not its children's visits.
    if (visibleByCamera) draw(renderer, modelViewTransform_, flags);
    for (; i < children_.size(); ++i) {
      prefetchForVisit(i + kVisitAhead);
      children_.at(i)->visit(renderer, modelViewTransform_, flags);
    }
  } else if (visibleByCamera) {
    draw(renderer, modelViewTransform_, flags);
  }

  director_->popMatrix(MatrixStackType::MODELVIEW);
}

void Node::setCameraMask(uint16_t mask, bool applyChildren) {
  // Without applyChildren only this node changes; with it, every descendant takes the mask.
  cameraMask_ = mask;
  if (applyChildren) {
    for (Node* child : children_) child->setCameraMask(mask, true);
  }
}

// ---------------------------------------------------------------------------------------------
// Physics

void Node::setPhysicsBody(PhysicsBody* body) {
  PhysicsBody* const old = getPhysicsBody();
  // Setting the body that is already attached does nothing.
  if (body == old) return;
  // Held until this node retains it below: the node it is taken from may hold the only reference.
  if (body != nullptr) body->retain();

  if (old != nullptr) {
    if (PhysicsWorld* world = old->getWorld()) world->removeBody(old);
    old->node_ = nullptr;
    // The old body's node has extras, made when that body was attached.
    extras_->physicsBody = nullptr;
    hasPhysicsBody_ = false;
    old->release();
  }
  if (body == nullptr) return;

  // A body taken from another node is detached there first; the retain above keeps it alive
  // through that node's release.
  if (body->node_ != nullptr) body->node_->setPhysicsBody(nullptr);
  body->node_ = this;
  // Bodies sit at the centre: the anchor is forced to (0.5,0.5), and from now on setAnchorPoint
  // refuses any other.
  if (!anchorPoint_.equals(Vec2(0.5f, 0.5f))) setAnchorPoint(Vec2(0.5f, 0.5f));
  Extras& physics = extras();
  physics.physicsBody = body;  // the reference taken above
  // The scale at attach time, which later body scales are relative to.
  physics.physicsScaleX = scaleX_;
  physics.physicsScaleY = scaleY_;
  physics.physicsBodyTransformDirty = true;
  hasPhysicsBody_ = true;
  // The body joins the world only if the node is already in a scene that has one.
  if (Scene* scene = getScene(); scene != nullptr && scene->getPhysicsWorld() != nullptr)
    scene->getPhysicsWorld()->addBody(body);
}

void Node::removePhysicsBodyFromWorld() {
  if (!hasPhysicsBody_) return;
  // The body leaves the world but stays attached to the node.
  PhysicsBody* body = extras_->physicsBody;
  if (PhysicsWorld* world = body->getWorld()) world->removeBody(body);
}

void Node::removePhysicsBodiesRecursively() {
  forEachNodeOfSubtree([](Node* node) { node->removePhysicsBodyFromWorld(); });
}

void Node::tellPhysicsWorldOfTransformChange() {
  // Needs an attached body, since extras_ and its physicsBody are read without checks.
  Extras& physics = *extras_;
  // Set while the node is taking its place from the body, so that move doesn't mark the body to be
  // pushed back.
  if (physics.takingTransformFromPhysics) return;
  physics.physicsBodyTransformDirty = true;
  if (PhysicsWorld* world = physics.physicsBody->getWorld()) world->markBodyTransformsDirty();
}

void Node::updateTransformFromPhysics(const Mat4& parentTransform) {
  Extras& physics = *extras_;
  const PhysicsBody* body = physics.physicsBody;
  Vec3 local;
  // The body's world position mapped into the parent's space.
  parentTransform.getInversed().transformVector(body->getPosition().x, body->getPosition().y, 0, 1, &local);
  physics.physicsRotation = body->getRotation();
  physics.takingTransformFromPhysics = true;
  setPosition(local.x, local.y);
  // A body at 30 degrees under a parent turned 10 degrees clockwise gives the node 20.
  setRotation(body->getRotation() - rotationInDegrees(parentTransform));
  physics.takingTransformFromPhysics = false;
}

void Node::syncPhysicsBodyTransform(const Mat4& parentTransform, uint32_t parentFlags, float parentScaleX,
                                    float parentScaleY) {
  // The flags stay raised for the visit that follows, and the node isn't pulled from its body
  // here.
  clearTransformFlagsAfterVisit_ = false;
  const uint32_t flags = processParentFlags(parentTransform, parentFlags);
  clearTransformFlagsAfterVisit_ = true;
  // The world scale so far: a parent at 2 and this node at 1.5 give 3.
  const float scaleX = parentScaleX * scaleX_;
  const float scaleY = parentScaleY * scaleY_;

  if (hasPhysicsBody_) {
    Extras& physics = *extras_;
    if ((flags & FLAGS_DIRTY_MASK) != 0 || physics.physicsBodyTransformDirty) {
      PhysicsBody* body = physics.physicsBody;
      Vec3 world;
      parentTransform.transformVector(position_.x, position_.y, 0, 1, &world);
      body->setPosition(Vec2(world.x, world.y));
      // The parent's clockwise rotation plus the node's X-axis Z angle.
      physics.physicsRotation = rotationInDegrees(parentTransform) + rotationZ_X_;
      body->setRotation(physics.physicsRotation);
      // A node attached at scale 0 leaves its body nothing to be relative to: it takes the world's scale.
      body->setScale(physics.physicsScaleX != 0 ? scaleX / physics.physicsScaleX : scaleX,
                     physics.physicsScaleY != 0 ? scaleY / physics.physicsScaleY : scaleY);
      physics.physicsBodyTransformDirty = false;
    }
  }
  // Children get this node's model-view, as computed by processParentFlags above, and the
  // accumulated scale.
  for (Node* child : children_) child->syncPhysicsBodyTransform(modelViewTransform_, flags, scaleX, scaleY);
}

// ---------------------------------------------------------------------------------------------
// Colour and opacity

void Node::setOpacity(uint8_t opacity) {
  displayedOpacity_ = realOpacity_ = opacity;
  // Recomputes the displayed opacity from the parent's and passes it down.
  updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
  // A real opacity of 128 under a parent at 128 gives 64 (64.25 truncated).
  displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255.0);
  updateColor();
  if (cascadeOpacityEnabled_) {
    // Children follow only while this node cascades.
    for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
  }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
  if (cascadeOpacityEnabled_ == enabled) return;
  cascadeOpacityEnabled_ = enabled;
  if (enabled) {
    updateCascadeOpacity();
  } else {
    disableCascadeOpacity();
  }
}

void Node::updateCascadeOpacity() {
  uint8_t parentOpacity = 255;
  // A parent that doesn't cascade counts as 255.
  if (parent_ != nullptr && parent_->isCascadeOpacityEnabled())
    parentOpacity = parent_->getDisplayedOpacity();
  updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity() {
  displayedOpacity_ = realOpacity_;
  // The node shows its own opacity, and its children theirs.
  for (Node* child : children_) child->updateDisplayedOpacity(255);
}

void Node::setColor(const ColorRGB& color) {
  displayedColor_ = realColor_ = color;
  // Recomputes the displayed colour from the parent's and passes it down.
  updateCascadeColor();
}

void Node::updateDisplayedColor(const ColorRGB& parentColor) {
  // Each channel is multiplied: a red of 200 under a parent red of 128 gives 100 (100.39
  // truncated).
  displayedColor_.r = static_cast<uint8_t>(realColor_.r * parentColor.r / 255.0);
  displayedColor_.g = static_cast<uint8_t>(realColor_.g * parentColor.g / 255.0);
  displayedColor_.b = static_cast<uint8_t>(realColor_.b * parentColor.b / 255.0);
  updateColor();
  if (cascadeColorEnabled_) {
    for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
  }
}

void Node::setCascadeColorEnabled(bool enabled) {
  if (cascadeColorEnabled_ == enabled) return;
  cascadeColorEnabled_ = enabled;
  if (enabled) {
    updateCascadeColor();
  } else {
    disableCascadeColor();
  }
}

void Node::updateCascadeColor() {
  ColorRGB parentColor = ColorRGB::WHITE;
  // A parent that doesn't cascade counts as white.
  if (parent_ != nullptr && parent_->isCascadeColorEnabled()) parentColor = parent_->getDisplayedColor();
  updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
  // Children fall back to their own colours; this node's displayed colour is left as it is.
  for (Node* child : children_) child->updateDisplayedColor(ColorRGB::WHITE);
}

}  // namespace mirelo
