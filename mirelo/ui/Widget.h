#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "mirelo/foundation/Map.h"
#include "mirelo/foundation/Size.h"
#include "mirelo/foundation/Vec2.h"
#include "mirelo/scene/ProtectedNode.h"
#include "mirelo/ui/FlippedScale.h"
#include "mirelo/ui/LayoutParameter.h"
#include "mirelo/ui/LayoutParameterProtocol.h"

namespace mirelo {
class Event;
class EventListenerTouchOneByOne;
class Touch;
}  // namespace mirelo

namespace mirelo::ui {

class FocusNavigationController;
class Scale9Sprite;

// The base of the widgets. The pieces a widget draws with are protected children, so its ordinary children
// stay free for the user. On top of the node it adds:
// - three looks (normal, pressed, disabled) chosen from the enabled, bright and highlighted flags;
// - touches through its own one-by-one listener, which claims and swallows a touch only when it lands
//   inside the widget (and inside every clipping layout around it) while the widget, every enclosing widget
//   and every node above it can take it; the widget stays highlighted while the finger is inside and calls
//   the touch callback for each phase and the click callback on a release while highlighted;
// - sizing: a size asked for, a size that follows the renderer's natural size, and sizes and positions
//   kept as fractions of the parent's size;
// - one layout parameter per kind, read by the layout managers;
// - keyboard-style focus: a focused flag, a process-wide focused widget and focus events.
//
// Main thread only. Each send of a touch phase keeps the widget alive for its duration, so a callback may
// remove the widget from its parent.
class Widget : public FlippedScale<ProtectedNode>, public LayoutParameterProtocol {
 public:
  enum class TouchPhase : int32_t { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
  // How a texture name is resolved: a file, or a frame of the sprite-frame cache.
  enum class TextureSource : int32_t { FILE_PATH = 0, FRAME_NAME = 1 };
  enum class FocusDirection : int32_t { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
  // Sizes and positions as given, or as fractions of the parent's size.
  enum class SizeMode : int32_t { ABSOLUTE = 0, PERCENT = 1 };
  enum class PositionMode : int32_t { ABSOLUTE = 0, PERCENT = 1 };

  using TouchCallback = std::function<void(Ref* sender, TouchPhase phase)>;
  using ClickCallback = std::function<void(Ref* sender)>;
  using AuxiliaryCallback = std::function<void(Ref* sender)>;
  using FocusChangeCallback = std::function<void(Widget* losing, Widget* gaining)>;
  using NextFocusCallback = std::function<Widget*(FocusDirection direction)>;
  // A member function of a touch-event target, called with the sender and the phase.
  using TouchEventSelector = void (Ref::*)(Ref* sender, TouchPhase phase);

  static Widget* create();

  // --- Node ---
  std::string getDescription() const override { return "Widget"; }
  using ProtectedNode::setPosition;
  void setPosition(const Vec2& position) override;
  void setContentSize(const Size& size) override;
  void onEnter() override;
  void onExit() override;
  using ProtectedNode::visit;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  bool init() override;

  // --- the widget's own operations ---
  // Only stops (or allows) touches; the look does not change.
  virtual void setEnabled(bool enabled) { enabled_ = enabled; }
  // Registers the widget's touch listener (on) or removes it (off).
  virtual void setTouchEnabled(bool enabled);
  // Kept until the widget goes; nothing calls it.
  virtual void setAuxiliaryCallback(const AuxiliaryCallback& callback) { auxiliaryCallback_ = callback; }
  virtual void setSize(const Size& size) { setContentSize(size); }
  virtual void setSizePercent(const Vec2& percent);
  virtual const Size& getSize() const { return getContentSize(); }
  // Whether the world point lies in the content rectangle (edges included).
  virtual bool hitTest(const Vec2& worldPoint) const;
  virtual bool onTouchBegan(Touch* touch, Event* event);
  virtual void onTouchMoved(Touch* touch, Event* event);
  virtual void onTouchEnded(Touch* touch, Event* event);
  virtual void onTouchCancelled(Touch* touch, Event* event);
  LayoutParameter* getLayoutParameter() const override;
  virtual void setSizeFromRenderer(bool enabled);
  // The node that shows the current look.
  virtual Node* getRenderer() { return this; }
  // The natural size of what the widget shows.
  virtual Size getRendererSize() const { return getContentSize(); }
  virtual Widget* findNextFocusTarget(FocusDirection direction, Widget* current);
  virtual void propagateTouchToParent(TouchPhase phase, Widget* sender, Touch* touch);
  virtual void onSizeChanged();
  virtual void initRenderer() {}
  virtual void showNormalState() {}
  virtual void showPressedState() {}
  virtual void showDisabledState() {}
  virtual void sendTouchEndedEvent();
  virtual void sendTouchCanceledEvent();
  // Resizes the renderers marked for it; runs before every visit.
  virtual void updateRendererSizes() {}
  virtual Widget* createCloneInstance();
  virtual void copyKindProperties(Widget* /*source*/) {}
  virtual void copyClonedChildren(Widget* source);

  // Hooks through which the widget code asks what only a layout knows.
  virtual bool isLayout() const { return false; }
  virtual bool isClippingContent() const { return false; }

  // --- looks ---
  bool isEnabled() const { return enabled_; }
  void setBright(bool bright);
  bool isBright() const { return bright_; }
  void setHighlighted(bool highlighted);
  bool isHighlighted() const { return highlighted_; }
  // 0 normal, 1 pressed, -1 none shown yet.
  int32_t getLookState() const { return lookState_; }

  // --- touches ---
  bool isTouchEnabled() const { return touchEnabled_; }
  void setTouchCallback(const TouchCallback& callback) { touchCallback_ = callback; }
  void setClickCallback(const ClickCallback& callback) { clickCallback_ = callback; }
  bool isPropagatingTouches() const { return propagateTouches_; }
  const Vec2& getTouchBeganPosition() const { return touchBeganPosition_; }
  const Vec2& getTouchMovedPosition() const { return touchMovedPosition_; }
  const Vec2& getTouchEndedPosition() const { return touchEndedPosition_; }
  // Whether every clipping layout around the widget contains the world point.
  bool isPointInsideClippingAncestors(const Vec2& worldPoint) const;
  EventListenerTouchOneByOne* getTouchListener() const { return touchListener_; }

  // --- relatives ---
  // The parent when it is a widget.
  Widget* getParentWidget() const;
  // Walking up from the node's parent, the first widget.
  static Widget* findAncestorWidget(const Node* node);

  // --- sizes and layout ---
  bool isSizeFromRenderer() const { return sizeFromRenderer_; }
  const Size& getCustomSize() const { return customSize_; }
  const Vec2& getSizePercent() const { return sizePercent_; }
  const Vec2& getPositionPercent() const { return positionPercent_; }
  SizeMode getSizeMode() const { return sizeMode_; }
  void setSizeMode(SizeMode mode) { sizeMode_ = mode; }
  PositionMode getPositionMode() const { return positionMode_; }
  void setPositionMode(PositionMode mode) { positionMode_ = mode; }
  void setPositionPercent(const Vec2& percent) { positionPercent_ = percent; }
  // Sizes and percentages held by the node's layout component instead of the widget's own fields.
  bool isLayoutComponentMode() const { return layoutComponentMode_; }
  void setLayoutComponentMode(bool enabled) { layoutComponentMode_ = enabled; }
  // Refits size and position to the parent's size (run on entering and when the parent's size changes).
  void refitToParent(const Size& parentSize);
  // Replaces the parameter of its kind and makes that kind the current one; null does nothing.
  void setLayoutParameter(LayoutParameter* parameter);
  LayoutParameter* getLayoutParameterOfKind(int32_t kind) const { return layoutParameters_.at(kind); }
  float getLeftEdge() const;
  float getBottomEdge() const;
  float getRightEdge() const;
  float getTopEdge() const;

  // --- focus ---
  bool isFocused() const { return focused_; }
  bool isFocusEnabled() const { return focusEnabled_; }
  void setFocusEnabled(bool enabled) { focusEnabled_ = enabled; }
  void setNextFocusCallback(const NextFocusCallback& callback) { nextFocusCallback_ = callback; }
  void setFocusChangeCallback(const FocusChangeCallback& callback) { focusChangeCallback_ = callback; }
  // The process-wide focused widget, or null.
  static Widget* focusedWidget();
  // Moves the focus from losing to gaining: both widgets' focus-change callbacks, then one focus event
  // through the director's event dispatcher. Nothing happens when both are the same widget.
  static void moveFocus(Widget* losing, Widget* gaining);
  // The focus-change callback every widget starts with.
  void applyFocusChange(Widget* losing, Widget* gaining);

  // --- for the kinds that load textures ---
  void fitContentToTexture(const Size& textureSize);
  void reapplyColorAndOpacity();

  // --- cloning ---
  // A new widget of the same kind with the same settings and cloned widget children (autoreleased).
  Widget* clone();
  void copyProperties(Widget* source);

  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

 protected:
  Widget() = default;
  ~Widget() override;

  void sendTouchBeganEvent();
  void sendTouchMovedEvent();
  // Calls the touch callback, then the touch-event target's selector, with the phase (the send operations
  // keep the widget alive meanwhile).
  void sendTouchPhase(TouchPhase phase);
  // Whether the widget and everything around it can take a touch now.
  bool canTakeTouch() const;
  // The parent size refits are computed against: the parent widget's, else the node parent's.
  Size parentSizeForPercent() const;
  // Fits an image renderer to the content size, before a visit: unscaled when the size follows the
  // renderer, stretched by slices with nine-slice drawing, else scaled to the content size; then centred.
  // Gives the scale the image now has, or nothing when the fit left the kind's stored scale as it was.
  std::optional<Vec2> fitRenderer(Scale9Sprite* renderer, const Size& textureSize, bool nineSlice);
  // Clamps cap insets against a texture size: an axis whose insets do not fit is dropped.
  static Rect clampCapInsets(const Rect& capInsets, const Size& textureSize);

  // Moves the focus from keyboard-style input while one exists; the engine makes none. The widgets keep its
  // focused widget current, and the focused widget deletes it when it goes.
  static FocusNavigationController* focusNavigationController_;

  FocusChangeCallback focusChangeCallback_;
  NextFocusCallback nextFocusCallback_;
  bool layoutComponentMode_ = false;
  bool enabled_ = true;
  bool bright_ = true;
  bool touchEnabled_ = false;
  bool highlighted_ = false;
  bool sizeFromRenderer_ = false;
  bool propagateTouches_ = true;
  int32_t lookState_ = -1;
  SizeMode sizeMode_ = SizeMode::ABSOLUTE;
  PositionMode positionMode_ = PositionMode::ABSOLUTE;
  Size customSize_;
  Vec2 sizePercent_;
  Vec2 positionPercent_;
  bool touchHit_ = false;
  EventListenerTouchOneByOne* touchListener_ = nullptr;  // retained
  Vec2 touchBeganPosition_;
  Vec2 touchMovedPosition_;
  Vec2 touchEndedPosition_;
  Map<int32_t, LayoutParameter*> layoutParameters_;
  int32_t layoutParameterType_ = LayoutParameter::NONE;
  bool focused_ = false;
  bool focusEnabled_ = true;
  // An object and a member function of it that hear every touch phase after the touch callback. Nothing in
  // the engine sets them; a clone copies them.
  Ref* touchEventTarget_ = nullptr;  // not retained
  TouchEventSelector touchEventSelector_ = nullptr;
  TouchCallback touchCallback_;
  ClickCallback clickCallback_;
  AuxiliaryCallback auxiliaryCallback_;
};

}  // namespace mirelo::ui
