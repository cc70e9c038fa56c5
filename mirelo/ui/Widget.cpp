/*
 * Implements the base widget: its looks, its touch handling, parent-relative sizing, layout
 * parameters, focus moves and cloning. A touch comes in through the retained one-by-one listener's
 * callbacks and reaches onTouchBegan, onTouchMoved, onTouchEnded or onTouchCancelled. These change
 * the highlight through setHighlighted, which picks the show*State hook, and then call the
 * send*Event methods, which keep the widget retained while the callbacks run. Sizing flows one
 * way: setContentSize records the asked-for size, updates the percentages and calls onSizeChanged,
 * which refits each widget child through refitToParent. Focus state is shared process-wide through
 * the file-scope focused widget and the static navigation controller.
 */
#include "mirelo/ui/Widget.h"

#include <new>

#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventFocus.h"
#include "mirelo/foundation/EventListenerTouchOneByOne.h"
#include "mirelo/foundation/Rect.h"
#include "mirelo/foundation/Touch.h"
#include "mirelo/scene/Director.h"
#include "mirelo/ui/FocusNavigationController.h"
#include "mirelo/ui/LayoutComponent.h"
#include "mirelo/ui/Scale9Sprite.h"

namespace mirelo::ui {

namespace {

// The widget that has the keyboard-style focus; not retained (a widget clears it when it goes).
Widget* focusedWidgetNow = nullptr;

// Keeps a widget alive while a callback of its own may remove it from its parent.
class RetainDuring {
 public:
  // Retains on construction and releases in the destructor, so the release also happens when the
  // scope is left by an exception; ref must not be null.
  explicit RetainDuring(Ref* ref) : ref_(ref) { ref_->retain(); }
  ~RetainDuring() { ref_->release(); }
  RetainDuring(const RetainDuring&) = delete;
  RetainDuring& operator=(const RetainDuring&) = delete;

 private:
  Ref* ref_;
};

}  // namespace

// Stays null unless something outside this file sets it; only the destructor of the focused widget
// deletes it.
FocusNavigationController* Widget::focusNavigationController_ = nullptr;

// A failed init deletes the half-built widget (deleting null after a failed allocation does
// nothing); on success the caller gets an autoreleased widget.
Widget* Widget::create() {
  auto* widget = new (std::nothrow) Widget();
  if (widget && widget->init()) {
    widget->autorelease();
    return widget;
  }
  delete widget;
  return nullptr;
}

// The listener's callbacks capture this, so it is removed from the dispatcher before its reference
// is dropped.
Widget::~Widget() {
  if (touchListener_) {
    if (eventDispatcher_) eventDispatcher_->removeListener(touchListener_);
    touchListener_->release();
    touchListener_ = nullptr;
  }
  // A widget that is not the focused one leaves the controller alone.
  if (focusedWidgetNow == this) {
    // The controller goes with the focus it was moving.
    delete focusNavigationController_;
    focusNavigationController_ = nullptr;
    focusedWidgetNow = nullptr;
  }
}

// initRenderer runs before showNormalState, so a kind's look hooks can already reach its
// renderers. setSizeFromRenderer(true) always acts here because the flag starts false, so the
// content size becomes the renderer size.
bool Widget::init() {
  if (!ProtectedNode::init()) return false;
  initRenderer();
  bright_ = true;
  lookState_ = 0;
  showNormalState();
  // The default callback captures this; copyProperties does not copy it, so each clone keeps one
  // bound to itself.
  focusChangeCallback_ = [this](Widget* losing, Widget* gaining) { applyFocusChange(losing, gaining); };
  nextFocusCallback_ = nullptr;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setSizeFromRenderer(true);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Looks

void Widget::setBright(bool bright) {
  // Turning bright back on resets the look to normal even while highlighted. Turning it off shows
  // the disabled look and leaves lookState_ as it was.
  bright_ = bright;
  if (bright_) {
    lookState_ = 0;
    showNormalState();
  } else {
    showDisabledState();
  }
}

void Widget::setHighlighted(bool highlighted) {
  // While not bright, every real change of the highlight shows the disabled look again. While
  // bright, the lookState_ check skips hooks for a look already shown. Example: bright, not
  // highlighted, then true gives look 1 and showPressedState.
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  if (!bright_) {
    showDisabledState();
    return;
  }
  const int32_t look = highlighted ? 1 : 0;
  if (lookState_ == look) return;
  lookState_ = look;
  if (highlighted) {
    showPressedState();
  } else {
    showNormalState();
  }
}

// ---------------------------------------------------------------------------------------------
// Touches

void Widget::setTouchEnabled(bool enabled) {
  // The listener swallows the touches it claims, and each of its callbacks forwards to the
  // matching virtual touch method of this widget.
  if (enabled == touchEnabled_) return;
  touchEnabled_ = enabled;
  if (enabled) {
    touchListener_ = EventListenerTouchOneByOne::create();
    if (touchListener_ == nullptr) return;
    touchListener_->retain();
    touchListener_->setSwallowTouches(true);
    touchListener_->setBeganCallback(
        [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); });
    touchListener_->setMovedCallback([this](Touch* touch, Event* event) { onTouchMoved(touch, event); });
    touchListener_->setEndedCallback([this](Touch* touch, Event* event) { onTouchEnded(touch, event); });
    touchListener_->setCancelledCallback(
        [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); });
    if (eventDispatcher_) eventDispatcher_->addNodeListener(touchListener_, this);
  } else if (touchListener_) {
    if (eventDispatcher_) eventDispatcher_->removeListener(touchListener_);
    touchListener_->release();
    touchListener_ = nullptr;
  }
}

// Non-widget ancestors only need to be visible. Widget ancestors must also be enabled.
bool Widget::canTakeTouch() const {
  if (!visible_ || !enabled_) return false;
  // Every ancestor must be visible, and every ancestor that is a widget enabled too.
  for (const Node* node = parent_; node; node = node->getParent()) {
    if (!node->isVisible()) return false;
    const auto* widget = dynamic_cast<const Widget*>(node);
    if (widget && !widget->isEnabled()) return false;
  }
  return true;
}

// Works in the widget's own unscaled space, from (0,0) to the content size. Example: for content
// 100x40, a world point that maps to (50,20) hits and one that maps to (101,20) does not.
bool Widget::hitTest(const Vec2& worldPoint) const {
  const Vec2 point = convertToNodeSpace(worldPoint);
  return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(point);
}

// Walks only through widget parents and stops at the first non-widget node. Non-clipping widgets
// on the way are passed over.
bool Widget::isPointInsideClippingAncestors(const Vec2& worldPoint) const {
  for (Widget* parent = getParentWidget(); parent; parent = parent->getParentWidget()) {
    if (parent->isClippingContent() && !parent->hitTest(worldPoint)) return false;
  }
  return true;
}

// Returning false leaves the touch unclaimed. Otherwise the steps run in order: highlight, then
// tell the parent widgets, then send this widget's own began event.
bool Widget::onTouchBegan(Touch* touch, Event* /*event*/) {
  touchHit_ = false;
  if (canTakeTouch()) {
    touchBeganPosition_ = touch->getLocation();
    touchHit_ = hitTest(touchBeganPosition_) && isPointInsideClippingAncestors(touchBeganPosition_);
  }
  if (!touchHit_) return false;
  setHighlighted(true);
  if (propagateTouches_) {
    if (Widget* parent = getParentWidget()) parent->propagateTouchToParent(TouchPhase::BEGAN, this, touch);
  }
  sendTouchBeganEvent();
  return true;
}

// No clipping check here: the highlight just follows whether the finger is inside the content
// rectangle, and setHighlighted changes the look only when that answer flips.
void Widget::onTouchMoved(Touch* touch, Event* /*event*/) {
  touchMovedPosition_ = touch->getLocation();
  setHighlighted(hitTest(touchMovedPosition_));
  if (propagateTouches_) {
    if (Widget* parent = getParentWidget()) parent->propagateTouchToParent(TouchPhase::MOVED, this, touch);
  }
  sendTouchMovedEvent();
}

// The parents hear of the release before the highlight is cleared. The highlight just before the
// release picks the event: released inside gives ENDED plus the click callback, released outside
// gives CANCELED and no click.
void Widget::onTouchEnded(Touch* touch, Event* /*event*/) {
  touchEndedPosition_ = touch->getLocation();
  if (propagateTouches_) {
    if (Widget* parent = getParentWidget()) parent->propagateTouchToParent(TouchPhase::ENDED, this, touch);
  }
  const bool wasHighlighted = highlighted_;
  setHighlighted(false);
  if (wasHighlighted) {
    sendTouchEndedEvent();
  } else {
    sendTouchCanceledEvent();
  }
}

void Widget::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {
  setHighlighted(false);
  sendTouchCanceledEvent();
}

// The base forwards the phase unchanged to its own parent widget, keeping the original sender. So
// only kinds that override this act on it, and the chain stops at the first non-widget parent.
void Widget::propagateTouchToParent(TouchPhase phase, Widget* sender, Touch* touch) {
  if (Widget* parent = getParentWidget()) parent->propagateTouchToParent(phase, sender, touch);
}

// The touch callback runs first, then the target's selector, which runs only when both target and
// selector are set.
void Widget::sendTouchPhase(TouchPhase phase) {
  if (touchCallback_) touchCallback_(this, phase);
  if (touchEventTarget_ && touchEventSelector_) (touchEventTarget_->*touchEventSelector_)(this, phase);
}

void Widget::sendTouchBeganEvent() {
  RetainDuring keep(this);
  sendTouchPhase(TouchPhase::BEGAN);
}

void Widget::sendTouchMovedEvent() {
  RetainDuring keep(this);
  sendTouchPhase(TouchPhase::MOVED);
}

// The click callback runs after the ENDED phase, still inside the same retain.
void Widget::sendTouchEndedEvent() {
  RetainDuring keep(this);
  sendTouchPhase(TouchPhase::ENDED);
  if (clickCallback_) clickCallback_(this);
}

void Widget::sendTouchCanceledEvent() {
  RetainDuring keep(this);
  sendTouchPhase(TouchPhase::CANCELED);
}

// ---------------------------------------------------------------------------------------------
// Relatives

Widget* Widget::getParentWidget() const {
  // Null both without a parent and when the parent is an ordinary node.
  return dynamic_cast<Widget*>(parent_);
}

// The node itself is never returned, even when it is a widget. The const_cast is needed only
// because the result is non-const.
Widget* Widget::findAncestorWidget(const Node* node) {
  if (node == nullptr) return nullptr;
  for (const Node* ancestor = node->getParent(); ancestor; ancestor = ancestor->getParent()) {
    if (auto* widget = dynamic_cast<Widget*>(const_cast<Node*>(ancestor))) return widget;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Sizes and positions

Size Widget::parentSizeForPercent() const {
  // Prefers a widget parent, falls back to any node parent, and gives a zero size when there is no
  // parent.
  if (Widget* parent = getParentWidget()) return parent->getContentSize();
  return parent_ ? parent_->getContentSize() : Size::ZERO;
}

// customSize_ keeps the asked-for size even when the node ends with the renderer size, and the
// percentages come from that asked-for size. Example: parent 200x100 and request 50x25 give
// sizePercent_ (0.25,0.25). A parent dimension of zero gives 0 on that axis.
void Widget::setContentSize(const Size& size) {
  customSize_ = size;
  // The size the node ends with is known before its setter runs, so the anchor in points is computed from
  // it. A widget that is its own renderer has no natural size: it takes the one asked for.
  Node* renderer = getRenderer();
  const Size effective = (sizeFromRenderer_ && renderer != this) ? getRendererSize() : size;
  ProtectedNode::setContentSize(effective);
  if (!layoutComponentMode_ && running_) {
    const Size parent = parentSizeForPercent();
    sizePercent_ = Vec2(parent.width > 0 ? customSize_.width / parent.width : 0.0f,
                        parent.height > 0 ? customSize_.height / parent.height : 0.0f);
  }
  onSizeChanged();
}

// Turning it on stores the renderer size in customSize_ through setContentSize, so turning it off
// later keeps that size unless another was asked for in between.
void Widget::setSizeFromRenderer(bool enabled) {
  if (enabled == sizeFromRenderer_) return;
  sizeFromRenderer_ = enabled;
  setContentSize(enabled ? getRendererSize() : customSize_);
}

// In layout-component mode the fraction goes to the node's layout component, which is created and
// added if missing; if that fails, nothing changes. Otherwise the percent is applied only while
// running. Example: parent 300x200 and percent (0.5,0.25) give 150x50.
void Widget::setSizePercent(const Vec2& percent) {
  if (layoutComponentMode_) {
    auto* component = dynamic_cast<LayoutComponent*>(getComponent(LayoutComponent::kComponentName));
    if (component == nullptr) {
      component = LayoutComponent::create();
      if (component == nullptr || !addComponent(component)) return;
    }
    component->setSizeFractionEnabled(true);
    component->setSizeFraction(percent);
    component->reapply();
    return;
  }
  sizePercent_ = percent;
  Size size = customSize_;
  if (running_) {
    const Size parent = parentSizeForPercent();
    size = Size(parent.width * percent.x, parent.height * percent.y);
  }
  setContentSize(sizeFromRenderer_ ? getRendererSize() : size);
  // Assigned after setContentSize, because that call stores its own argument, which is the
  // renderer size when the size follows the renderer.
  customSize_ = size;
}

// Each mode derives one value from the other: PERCENT turns fractions into a size or position,
// ABSOLUTE turns the current size or position into fractions. Example: parent 400x300 and
// positionPercent_ (0.5,0.5) place the widget at (200,150).
void Widget::refitToParent(const Size& parentSize) {
  switch (sizeMode_) {
    case SizeMode::PERCENT: {
      const Size size(parentSize.width * sizePercent_.x, parentSize.height * sizePercent_.y);
      setContentSize(sizeFromRenderer_ ? getRendererSize() : size);
      customSize_ = size;
      break;
    }
    case SizeMode::ABSOLUTE:
      setContentSize(sizeFromRenderer_ ? getRendererSize() : customSize_);
      sizePercent_ = Vec2(parentSize.width > 0 ? customSize_.width / parentSize.width : 0.0f,
                          parentSize.height > 0 ? customSize_.height / parentSize.height : 0.0f);
      break;
  }
  Vec2 position = getPosition();
  switch (positionMode_) {
    case PositionMode::PERCENT:
      position = Vec2(parentSize.width * positionPercent_.x, parentSize.height * positionPercent_.y);
      break;
    case PositionMode::ABSOLUTE:
      positionPercent_ = (parentSize.width > 0 && parentSize.height > 0)
                             ? Vec2(position.x / parentSize.width, position.y / parentSize.height)
                             : Vec2::ZERO;
      break;
  }
  setPosition(position);
}

// Unlike parentSizeForPercent, only a widget parent updates the position fractions. If either
// parent dimension is zero, they become zero.
void Widget::setPosition(const Vec2& position) {
  if (!layoutComponentMode_ && running_) {
    if (Widget* parent = getParentWidget()) {
      const Size& size = parent->getContentSize();
      positionPercent_ = (size.width > 0 && size.height > 0)
                             ? Vec2(position.x / size.width, position.y / size.height)
                             : Vec2::ZERO;
    }
  }
  ProtectedNode::setPosition(position);
}

// Only widget children are refitted; ordinary child nodes keep their size and position.
void Widget::onSizeChanged() {
  if (layoutComponentMode_) return;
  const Size& size = getContentSize();
  for (Node* child : children_) {
    if (auto* widget = dynamic_cast<Widget*>(child)) widget->refitToParent(size);
  }
}

// Uses the unscaled content size. Example: x 100, anchor 0.5 and width 40 give left 80 and right
// 120.
float Widget::getLeftEdge() const {
  return getPosition().x - getAnchorPoint().x * contentSize_.width;
}

float Widget::getBottomEdge() const {
  return getPosition().y - getAnchorPoint().y * contentSize_.height;
}

float Widget::getRightEdge() const {
  return getLeftEdge() + contentSize_.width;
}

float Widget::getTopEdge() const {
  return getBottomEdge() + contentSize_.height;
}

// Without the size following the renderer, the asked-for size is set again, which also refreshes
// the percentages and refits the children.
void Widget::fitContentToTexture(const Size& textureSize) {
  setContentSize(sizeFromRenderer_ ? textureSize : customSize_);
}

// A size that follows the renderer with nine-slice drawing leaves the renderer's scale untouched
// and returns nothing. Example: content 200x100 and texture 50x50 scale by (4,2) and centre the
// renderer at (100,50). An empty texture resets the scale to 1 and returns nothing before
// centring.
std::optional<Vec2> Widget::fitRenderer(Scale9Sprite* renderer, const Size& textureSize, bool nineSlice) {
  if (renderer == nullptr) return std::nullopt;
  const Size& size = contentSize_;
  std::optional<Vec2> scale = Vec2(1, 1);
  if (sizeFromRenderer_) {
    if (nineSlice) {
      scale.reset();
    } else {
      renderer->setScale(1);
    }
  } else if (nineSlice) {
    renderer->setScale(1);
    renderer->setStretchedSize(size);
  } else {
    if (!(textureSize.width > 0 && textureSize.height > 0)) {
      renderer->setScale(1);
      return std::nullopt;
    }
    scale = Vec2(size.width / textureSize.width, size.height / textureSize.height);
    renderer->setScaleX(scale->x);
    renderer->setScaleY(scale->y);
  }
  renderer->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
  return scale;
}

// Only the sizes are compared, not origin plus size. Example: texture width 30 and inset width 40
// zero both x and width, while the y axis stays as given.
Rect Widget::clampCapInsets(const Rect& capInsets, const Size& textureSize) {
  Rect clamped = capInsets;
  if (textureSize.width < capInsets.size.width) {
    clamped.origin.x = 0;
    clamped.size.width = 0;
  }
  if (textureSize.height < capInsets.size.height) {
    clamped.origin.y = 0;
    clamped.size.height = 0;
  }
  return clamped;
}

// Runs the setters again with unchanged values, so any work they do happens once more.
void Widget::reapplyColorAndOpacity() {
  setColor(getColor());
  setOpacity(getOpacity());
}

// ---------------------------------------------------------------------------------------------
// Layout parameters

void Widget::setLayoutParameter(LayoutParameter* parameter) {
  if (parameter == nullptr) return;
  layoutParameters_.insert(parameter->kind(), parameter);
  layoutParameterType_ = parameter->kind();
}

LayoutParameter* Widget::getLayoutParameter() const {
  return layoutParameters_.at(layoutParameterType_);
}

// ---------------------------------------------------------------------------------------------
// Life cycle and drawing

void Widget::onEnter() {
  if (!layoutComponentMode_ && parent_) refitToParent(parent_->getContentSize());
  ProtectedNode::onEnter();
}

void Widget::onExit() {
  unscheduleUpdate();
  ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // An invisible widget skips even the renderer resizing. Resizing before the base visit means the
  // new sizes are drawn in the same frame.
  if (!visible_) return;
  updateRendererSizes();
  ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

// ---------------------------------------------------------------------------------------------
// Focus

Widget* Widget::focusedWidget() {
  return focusedWidgetNow;
}

// Only a gaining widget changes the process-wide focus; a null gaining widget clears the losing
// flag but leaves focusedWidgetNow as it was.
void Widget::applyFocusChange(Widget* losing, Widget* gaining) {
  if (losing) losing->focused_ = false;
  if (gaining) {
    gaining->focused_ = true;
    focusedWidgetNow = gaining;
    if (focusNavigationController_) focusNavigationController_->setFocusedWidget(gaining);
  }
}

void Widget::moveFocus(Widget* losing, Widget* gaining) {
  // A losing widget that is not actually focused is swapped for the process-wide focused widget
  // before the same-widget check. Gaining's callback runs before losing's; with the default
  // callbacks both apply the same change.
  if (losing && !losing->isFocused()) losing = focusedWidgetNow;
  if (gaining == losing) return;
  if (gaining && gaining->focusChangeCallback_) gaining->focusChangeCallback_(losing, gaining);
  if (losing && losing->focusChangeCallback_) losing->focusChangeCallback_(losing, gaining);
  EventFocus event(losing, gaining);
  if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher())
    dispatcher->dispatchEvent(&event);
}

// When the next-focus callback gives a widget, the focus moves there at once. Otherwise an
// unfocused widget answers with a non-layout current widget, and a focused one defers to an
// enclosing layout first.
Widget* Widget::findNextFocusTarget(FocusDirection direction, Widget* current) {
  if (nextFocusCallback_ && nextFocusCallback_(direction)) {
    Widget* target = nextFocusCallback_(direction);
    moveFocus(this, target);
    return target;
  }
  if (!focused_) {
    if (current == nullptr) return nullptr;
    if (!current->isLayout()) return current;
  }
  Widget* parent = getParentWidget();
  if (parent && parent->isLayout()) return parent->findNextFocusTarget(direction, current);
  if (current == nullptr) return nullptr;
  if (current->isLayout()) return current->findNextFocusTarget(direction, current);
  return current;
}

// ---------------------------------------------------------------------------------------------
// Cloning

Widget* Widget::createCloneInstance() {
  // Kinds override this so that clone builds a widget of their own kind.
  return Widget::create();
}

Widget* Widget::clone() {
  Widget* copy = createCloneInstance();
  if (copy == nullptr) return nullptr;
  copy->copyProperties(this);
  copy->copyClonedChildren(this);
  return copy;
}

// Only ordinary widget children are cloned; other child nodes are skipped, and so is a child whose
// clone fails.
void Widget::copyClonedChildren(Widget* source) {
  if (source == nullptr) return;
  for (Node* child : source->getChildren()) {
    auto* widget = dynamic_cast<Widget*>(child);
    if (widget == nullptr) continue;
    if (Widget* copy = widget->clone()) addChild(copy);
  }
}

// sizeFromRenderer_ is set before setContentSize so the copy picks the same effective size.
// customSize_, the modes and the percentages are assigned after it, because setContentSize may
// overwrite them. setTouchEnabled creates the copy's own listener.
void Widget::copyProperties(Widget* source) {
  if (source == nullptr) return;
  setEnabled(source->isEnabled());
  setVisible(source->isVisible());
  setBright(source->isBright());
  setTouchEnabled(source->isTouchEnabled());
  setLocalZOrder(source->getLocalZOrder());
  setTag(source->getTag());
  setName(source->getName());
  sizeFromRenderer_ = source->sizeFromRenderer_;
  setContentSize(source->getContentSize());
  customSize_ = source->customSize_;
  sizeMode_ = source->sizeMode_;
  sizePercent_ = source->sizePercent_;
  positionMode_ = source->positionMode_;
  positionPercent_ = source->positionPercent_;
  setPosition(source->getPosition());
  setAnchorPoint(source->getAnchorPoint());
  setScaleX(source->getScaleX());
  setScaleY(source->getScaleY());
  setRotation(source->getRotation());
  setRotationSkewX(source->getRotationSkewX());
  setRotationSkewY(source->getRotationSkewY());
  setFlippedX(source->isFlippedX());
  setFlippedY(source->isFlippedY());
  setColor(source->getColor());
  setOpacity(source->getOpacity());
  touchCallback_ = source->touchCallback_;
  touchEventTarget_ = source->touchEventTarget_;
  touchEventSelector_ = source->touchEventSelector_;
  clickCallback_ = source->clickCallback_;
  focused_ = source->focused_;
  focusEnabled_ = source->focusEnabled_;
  propagateTouches_ = source->propagateTouches_;
  copyKindProperties(source);
  // Each setLayoutParameter call also makes its kind the current one, so the loop leaves an
  // arbitrary current kind, which the next step corrects.
  for (const auto& entry : source->layoutParameters_) {
    if (LayoutParameter* copy = entry.second->duplicate()) setLayoutParameter(copy);
  }
  // The map has no order: the source's current kind stays the current one.
  if (layoutParameters_.contains(source->layoutParameterType_))
    layoutParameterType_ = source->layoutParameterType_;
}

}  // namespace mirelo::ui
