/*
 * Manages a controller's owned view and its modal presentation over a window. The presenter keeps
 * the presented controller by shared pointer, and the presented one points back by raw pointer;
 * both links are cleared when the pair comes apart. Views change at once, while the appear and
 * disappear callbacks and the completions are posted to the main run loop.
 */
#include "ioskit/ViewController.h"

#include "ioskit/Device.h"
#include "ioskit/Log.h"
#include "ioskit/RunLoop.h"
#include "ioskit/Window.h"

namespace ioskit {

ViewController::~ViewController() {
  // A presented controller that outlives its presenter must not stay over the window.
  if (presented_) {
    if (View* covering = presented_->view()) covering->removeFromSuperview();
    // Clearing the back pointer keeps the presented controller, which other shared owners may keep
    // alive, from reaching this destroyed presenter.
    presented_->presenting_ = nullptr;
  }
  if (view_) {
    view_->viewController_ = nullptr;
    // The window keeps only a raw pointer to its root controller, so that pointer is cleared here.
    if (Window* window = view_->window(); window && window->rootViewController() == this) {
      window->setRootViewController(nullptr);
    }
  }
}

void ViewController::setView(std::unique_ptr<View> view) {
  if (view_) {
    view_->removeFromSuperview();
    // Cleared before the assignment below deletes the old view.
    view_->viewController_ = nullptr;
  }
  view_ = std::move(view);
  if (view_) view_->viewController_ = this;
}

bool ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion) {
  Window* window = view_ ? view_->window() : nullptr;
  if (!controller || !controller->view() || presented_ || controller->presenting_ || !window ||
      controller.get() == this) {
    log("ViewController: cannot present %s", !controller  ? "no controller"
                                             : presented_ ? "while presenting another controller"
                                             : !window    ? "from a view that is in no window"
                                                          : "that controller");
    return false;
  }
  presented_ = controller;
  controller->presenting_ = this;
  View* covering = controller->view();
  covering->setFrame(window->bounds());
  window->addSubview(covering);
  // Weak, so the posted call does not extend the controller's life: if it is dismissed and
  // released first, viewDidAppear is skipped but the completion still runs.
  std::weak_ptr<ViewController> shown = controller;
  RunLoop::main().post([shown, animated, completion = std::move(completion)] {
    if (auto c = shown.lock()) c->viewDidAppear(animated);
    if (completion) completion();
  });
  return true;
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
  if (!presented_ && presenting_) {
    presenting_->dismissViewControllerAnimated(animated, std::move(completion));
    return;
  }
  if (!presented_) return;
  // Moving out clears presented_ at once, so a second dismiss before the loop runs does nothing.
  // The lambda keeps the controller alive until viewDidDisappear has run, then releases it before
  // the completion.
  std::shared_ptr<ViewController> gone = std::move(presented_);
  gone->presenting_ = nullptr;
  if (View* covering = gone->view()) covering->removeFromSuperview();
  RunLoop::main().post([gone, animated, completion = std::move(completion)]() mutable {
    gone->viewDidDisappear(animated);
    gone.reset();
    if (completion) completion();
  });
}

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) {
  return orientation == InterfaceOrientation::Portrait;
}

unsigned ViewController::supportedInterfaceOrientations() {
  return Device::current().userInterfaceIdiom() == Device::Idiom::Pad ? kOrientationMaskAll
                                                                      : kOrientationMaskAllButUpsideDown;
}

}  // namespace ioskit
