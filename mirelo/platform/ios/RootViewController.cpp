/*
 * Root view controller that keeps the GL view in landscape with the status bar hidden, and after
 * each rotation passes the view's new size to the application.
 */
#include "mirelo/platform/ios/RootViewController.h"

#include "mirelo/platform/Application.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/platform/ios/MREAGLView.h"
#include "mirelo/scene/Director.h"

namespace mirelo {

// Answers the autorotation query with true only for the two landscape orientations.
bool RootViewController::shouldAutorotateToInterfaceOrientation(ioskit::InterfaceOrientation orientation) {
  return ioskit::isLandscape(orientation);
}

// This mask excludes only upside-down portrait.
unsigned RootViewController::supportedInterfaceOrientations() {
  return ioskit::kOrientationMaskAllButUpsideDown;
}

// The base class runs first. A missing GL view, EAGL view or application skips the size
// notification.
void RootViewController::didRotateFromInterfaceOrientation(ioskit::InterfaceOrientation from) {
  ioskit::ViewController::didRotateFromInterfaceOrientation(from);
  GLView* glView = Director::getInstance()->getGLView();
  auto* eaglView = glView ? static_cast<MREAGLView*>(glView->getEAGLView()) : nullptr;
  Application* application = Application::getInstance();
  if (eaglView && application)
    application->applicationScreenSizeChanged(eaglView->getWidth(), eaglView->getHeight());
}

}  // namespace mirelo
