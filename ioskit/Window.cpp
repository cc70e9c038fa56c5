/*
 * Connects a window to its root controller's view and to the application's key-window record,
 * which isKeyWindow reads back.
 */
#include "ioskit/Window.h"

#include "ioskit/Application.h"
#include "ioskit/ViewController.h"

namespace ioskit {

Window::~Window() {
  if (Application* app = Application::shared()) app->windowWillDisappear(this);
}

void Window::setRootViewController(ViewController* controller) {
  // The old view is removed only while it is still a direct subview of this window, so a view
  // moved elsewhere meanwhile stays where it is.
  if (rootViewController_ && rootViewController_->view() &&
      rootViewController_->view()->superview() == this) {
    rootViewController_->view()->removeFromSuperview();
  }
  rootViewController_ = controller;
  if (controller && controller->view()) {
    controller->view()->setFrame(bounds());
    addSubview(controller->view());
  }
}

void Window::makeKeyAndVisible() {
  setHidden(false);
  if (Application* app = Application::shared()) app->setKeyWindow(this);
}

bool Window::isKeyWindow() const {
  Application* app = Application::shared();
  return app && app->keyWindow() == this;
}

}  // namespace ioskit
