#pragma once

#include <memory>

#include "ioskit/ApplicationDelegate.h"

namespace ioskit {
class Window;
}

namespace mirelo {

class MREAGLView;
class RootViewController;

// The platform application's delegate: builds the window, the OpenGL view and its controller, hands the
// view to the director and runs the engine's application object.
class AppController : public ioskit::ApplicationDelegate {
 public:
  // The class name the platform creates the delegate by.
  static constexpr const char* kClassName = "AppController";
  // Makes the class known to the platform under kClassName (the entry point calls it first).
  static void registerClass();

  AppController();
  ~AppController() override;

  bool didFinishLaunching(ioskit::Application& app) override;
  void didEnterBackground(ioskit::Application& app) override;
  void willEnterForeground(ioskit::Application& app) override;

  RootViewController* viewController() const { return viewController_.get(); }
  ioskit::Window* window() const { return window_.get(); }
  MREAGLView* eaglView() const { return eaglView_; }

 private:
  std::unique_ptr<ioskit::Window> window_;
  std::unique_ptr<RootViewController> viewController_;
  MREAGLView* eaglView_ = nullptr;  // owned by the view controller
};

}  // namespace mirelo
