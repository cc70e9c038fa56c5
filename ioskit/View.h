#pragma once

#include <memory>
#include <vector>

#include "ioskit/Geometry.h"
#include "ioskit/Layer.h"
#include "ioskit/Touch.h"

namespace ioskit {

class ViewController;
class Window;

// A rectangle of the screen with a backing layer, subviews and touch handling. The hierarchy does not own:
// a view's owner deletes it, and a deleted view leaves its superview and drops its subviews. A new view
// needs layout; the application lays views out before the next display refresh.
class View {
 public:
  explicit View(Rect frame);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  Rect frame() const { return frame_; }
  void setFrame(Rect frame);
  Rect bounds() const { return Rect{{0, 0}, frame_.size}; }
  // Top-left corner in window coordinates.
  Point originInWindow() const;

  double contentScaleFactor() const { return contentScaleFactor_; }
  void setContentScaleFactor(double scale);

  Layer* layer() const { return layer_.get(); }

  bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
  void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }

  View* superview() const { return superview_; }
  const std::vector<View*>& subviews() const { return subviews_; }
  void addSubview(View* view);
  void removeFromSuperview();
  Window* window() const;
  // The controller that owns this view (its next responder), or null.
  ViewController* viewController() const { return viewController_; }

  void setNeedsLayout() { needsLayout_ = true; }
  bool needsLayout() const { return needsLayout_; }
  // Lays out this view (when marked) and then its subviews.
  void layoutIfNeeded();

  // The deepest visible, interactive view under a point given in this view's coordinates, or null.
  View* hitTest(Point point);

  // First responder (keyboard focus): one view at a time; a view may refuse. A view that is a TextInput
  // brings the keyboard up as it becomes first responder and down as it resigns.
  virtual bool canBecomeFirstResponder() { return false; }
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const { return firstResponder_; }
  // The view that is first responder now, or null.
  static View* firstResponder();

  virtual void layoutSubviews() {}
  virtual void didMoveToWindow() {}
  virtual void touchesBegan(const TouchSet& touches, const TouchEvent& event) {}
  virtual void touchesMoved(const TouchSet& touches, const TouchEvent& event) {}
  virtual void touchesEnded(const TouchSet& touches, const TouchEvent& event) {}
  virtual void touchesCancelled(const TouchSet& touches, const TouchEvent& event) {}

 protected:
  // For views with a special layer (the GL view's GLLayer).
  View(Rect frame, std::unique_ptr<Layer> layer);

 private:
  friend class ViewController;
  void notifyMovedToWindow();

  Rect frame_;
  double contentScaleFactor_ = 1;
  std::unique_ptr<Layer> layer_;
  View* superview_ = nullptr;
  ViewController* viewController_ = nullptr;
  std::vector<View*> subviews_;
  bool needsLayout_ = true;
  bool multipleTouchEnabled_ = false;
  bool userInteractionEnabled_ = true;
  bool hidden_ = false;
  bool firstResponder_ = false;
};

}  // namespace ioskit
