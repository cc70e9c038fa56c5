/*
 * Keeps a view's frame, scale and subview tree in step with its backing layer, and holds the
 * single process-wide first responder. becomeFirstResponder and resignFirstResponder bring the
 * shared keyboard up or down when the view is a TextInput. The destructor clears that responder
 * and detaches the view from its parent and its children. Layout runs down the tree through
 * layoutIfNeeded, and hit-testing runs front to back through hitTest.
 */
#include "ioskit/View.h"

#include <algorithm>
#include <array>

#include "ioskit/Application.h"
#include "ioskit/Keyboard.h"
#include "ioskit/TextInput.h"
#include "ioskit/Window.h"

namespace ioskit {

namespace {
View* gFirstResponder = nullptr;
}  // namespace

View::View(Rect frame) : View(frame, std::make_unique<Layer>()) {}

View::View(Rect frame, std::unique_ptr<Layer> layer) : frame_(frame), layer_(std::move(layer)) {
  // A null layer is replaced by a default one, so the other methods can dereference layer_ without
  // checking.
  if (!layer_) layer_ = std::make_unique<Layer>();
  layer_->setBounds(bounds());
  layer_->setContentsScale(contentScaleFactor_);
}

View::~View() {
  // Touches still pointing here must not reach a deleted view, nor typing a deleted first responder.
  if (Application* app = Application::shared()) app->viewWillDisappear(this);
  if (gFirstResponder == this) {
    gFirstResponder = nullptr;
    Keyboard::shared().hide();
  }
  removeFromSuperview();
  // Children are not deleted; they lose their parent pointer and become roots.
  for (View* sub : subviews_) sub->superview_ = nullptr;
}

void View::setFrame(Rect frame) {
  // Only a change of size needs a new layout; a move keeps the layer's bounds and marks nothing.
  bool resized = frame.size != frame_.size;
  frame_ = frame;
  layer_->setBounds(bounds());
  if (resized) setNeedsLayout();
}

Point View::originInWindow() const {
  Point p;
  // The walk stops before adding the root's own origin, so the result is relative to the root. A
  // view at (10, 20) inside a subview at (5, 5) of the window gives (15, 25).
  for (const View* v = this; v && v->superview_; v = v->superview_) {
    p.x += v->frame_.origin.x;
    p.y += v->frame_.origin.y;
  }
  return p;
}

void View::setContentScaleFactor(double scale) {
  // A zero or negative scale is ignored, which keeps the layer's pixel size positive.
  if (scale <= 0) return;
  if (scale != contentScaleFactor_) setNeedsLayout();
  contentScaleFactor_ = scale;
  layer_->setContentsScale(scale);
}

void View::addSubview(View* view) {
  if (!view || view == this) return;
  // Detaching first means re-adding a view that is already a subview moves it to the end, in front
  // of its siblings.
  view->removeFromSuperview();
  view->superview_ = this;
  subviews_.push_back(view);
  view->notifyMovedToWindow();
}

void View::removeFromSuperview() {
  if (!superview_) return;
  auto& siblings = superview_->subviews_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  superview_ = nullptr;
  notifyMovedToWindow();
}

void View::notifyMovedToWindow() {
  didMoveToWindow();
  for (View* sub : subviews_) sub->notifyMovedToWindow();
}

Window* View::window() const {
  const View* v = this;
  while (v->superview_) v = v->superview_;
  // Null when the root of the tree is not a Window, as for a detached view.
  return dynamic_cast<Window*>(const_cast<View*>(v));
}

void View::layoutIfNeeded() {
  if (needsLayout_) {
    needsLayout_ = false;
    layoutSubviews();
  }
  // A snapshot, since a layout may add or remove subviews; on the stack for the few a view has, as this
  // runs every frame.
  constexpr size_t kInline = 8;
  if (subviews_.size() <= kInline) {
    std::array<View*, kInline> subs{};
    const size_t count = subviews_.size();
    std::copy(subviews_.begin(), subviews_.end(), subs.begin());
    for (size_t i = 0; i < count; ++i) subs[i]->layoutIfNeeded();
    return;
  }
  auto subs = subviews_;
  for (View* sub : subs) sub->layoutIfNeeded();
}

View* View::hitTest(Point point) {
  if (hidden_ || !userInteractionEnabled_ || !bounds().contains(point)) return nullptr;
  // Later subviews are drawn in front, so they are tested first; the point is shifted into each
  // subview's coordinates.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    View* sub = *it;
    Point local{point.x - sub->frame_.origin.x, point.y - sub->frame_.origin.y};
    if (View* hit = sub->hitTest(local)) return hit;
  }
  return this;
}

View* View::firstResponder() {
  return gFirstResponder;
}

bool View::becomeFirstResponder() {
  if (!canBecomeFirstResponder()) return false;
  // The old responder resigns first, so a switch between two text views posts hide and then show.
  if (gFirstResponder && gFirstResponder != this) gFirstResponder->resignFirstResponder();
  gFirstResponder = this;
  firstResponder_ = true;
  if (dynamic_cast<TextInput*>(this)) Keyboard::shared().show();
  return true;
}

bool View::resignFirstResponder() {
  const bool was = firstResponder_;
  firstResponder_ = false;
  if (gFirstResponder == this) gFirstResponder = nullptr;
  // Checking the previous flag keeps a view that was never first responder from hiding a keyboard
  // another view brought up.
  if (was && dynamic_cast<TextInput*>(this)) Keyboard::shared().hide();
  return true;
}

}  // namespace ioskit
