/*
 * Starts the platform application: didFinishLaunching chooses the GL context attributes, builds a
 * full-screen window, an MREAGLView and the RootViewController that owns it, wraps the view in a
 * GLViewImpl for the director and runs the engine's Application object. The controller keeps the
 * window and the view controller, plus a raw pointer to the view that stays valid only while the
 * view controller holds that view. The background and foreground callbacks pass straight on to the
 * Application object when one exists.
 */
#include "mirelo/platform/ios/AppController.h"

#include <cstdlib>

#include "ioskit/Application.h"
#include "ioskit/Device.h"
#include "ioskit/Screen.h"
#include "ioskit/Window.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/platform/Application.h"
#include "mirelo/platform/GLViewImpl.h"
#include "mirelo/platform/ios/MREAGLView.h"
#include "mirelo/platform/ios/RootViewController.h"
#include "mirelo/scene/Director.h"

namespace mirelo {

void AppController::registerClass() {
  // A function-local static runs the registration once per process, so calling registerClass again
  // registers nothing more.
  static const bool registered = ioskit::ApplicationDelegate::registerClass(
      kClassName,
      []() -> std::unique_ptr<ioskit::ApplicationDelegate> { return std::make_unique<AppController>(); });
  (void)registered;
}

AppController::AppController() = default;

AppController::~AppController() {
  // The controller owns the OpenGL view: it goes first, then the window.
  if (viewController_ && viewController_->view()) viewController_->view()->removeFromSuperview();
  viewController_.reset();
  window_.reset();
}

bool AppController::didFinishLaunching(ioskit::Application& app) {
  Application* application = Application::getInstance();
  if (!application) {
    logMessage("AppController: no application object to launch");
    return false;
  }
  // The attributes must be chosen and converted first, because the color and depth formats read
  // just below come from them.
  application->chooseGLContextAttributes();
  GLViewImpl::convertAttributes();

  window_ = std::make_unique<ioskit::Window>(ioskit::Screen::main().bounds());
  std::unique_ptr<MREAGLView> eaglView =
      MREAGLView::viewWithFrame(window_->bounds(), GLViewImpl::colorFormatName(GLViewImpl::getColorFormat()),
                                GLViewImpl::getDepthFormat(), false, nullptr, false, 0);
  if (!eaglView) {
    logMessage("OpenGL ES 2.O is required.");
    std::abort();
  }
  eaglView->setMultipleTouchEnabled(false);
  // Taken before the move into the view controller, after which eaglView is empty.
  eaglView_ = eaglView.get();

  viewController_ = std::make_unique<RootViewController>();
  viewController_->setWantsFullScreenLayout(true);
  viewController_->setView(std::move(eaglView));
  // Before system 6 the view goes into the window directly; from 6 on the controller becomes the
  // window's root.
  if (ioskit::Device::current().systemVersionFloat() < 6.0f) {
    window_->addSubview(viewController_->view());
  } else {
    window_->setRootViewController(viewController_.get());
  }
  window_->makeKeyAndVisible();
  app.setStatusBarHidden(true);

  GLViewImpl* glView = GLViewImpl::createWithEAGLView(eaglView_);
  Director* director = Director::getInstance();
  director->setGLView(glView);
  application->run();
  return true;
}

void AppController::didEnterBackground(ioskit::Application&) {
  if (Application* application = Application::getInstance()) application->applicationDidEnterBackground();
}

void AppController::willEnterForeground(ioskit::Application&) {
  if (Application* application = Application::getInstance()) application->applicationWillEnterForeground();
}

}  // namespace mirelo
