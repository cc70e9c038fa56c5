/*
 * Runs the director's main loop from a display link on the main run loop. One shared instance
 * holds the link and the refresh interval; startMainLoop always drops the old link first, so at
 * most one link calls doCaller at a time.
 */
#include "mirelo/platform/ios/MRDirectorCaller.h"

#include "ioskit/DisplayLink.h"
#include "ioskit/GLContext.h"
#include "ioskit/RunLoop.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/platform/ios/MREAGLView.h"
#include "mirelo/scene/Director.h"

namespace mirelo {

namespace {
MRDirectorCaller* sharedCaller = nullptr;
}  // namespace

MRDirectorCaller* MRDirectorCaller::sharedDirectorCaller() {
  if (!sharedCaller) sharedCaller = new MRDirectorCaller();
  return sharedCaller;
}

void MRDirectorCaller::destroy() {
  if (!sharedCaller) return;
  sharedCaller->stopMainLoop();
  delete sharedCaller;
  sharedCaller = nullptr;
}

MRDirectorCaller::~MRDirectorCaller() {
  stopMainLoop();
}

void MRDirectorCaller::startMainLoop() {
  stopMainLoop();
  // The link's callback captures this; stopMainLoop invalidates the link before the object is
  // deleted.
  displayLink_ = ioskit::DisplayLink::create([this](ioskit::DisplayLink&) { doCaller(); });
  displayLink_->setFrameInterval(interval_);
  displayLink_->addToRunLoop(ioskit::RunLoop::main(), ioskit::RunLoopMode::Default);
}

void MRDirectorCaller::stopMainLoop() {
  if (displayLink_) displayLink_->invalidate();
  displayLink_.reset();
}

void MRDirectorCaller::setAnimationInterval(double seconds) {
  stopMainLoop();
  const double refreshes = seconds * 60.0;
  // Example: 1/30 s gives 2.0, so the loop runs every second refresh; 0.01 s gives 0.6, which is
  // raised to 1; very long intervals are capped at 1000000.
  interval_ =
      refreshes >= 1.0 && refreshes < 1e6 ? static_cast<int>(refreshes) : (refreshes >= 1e6 ? 1000000 : 1);
  // The loop is restarted here even if it was stopped before the call.
  startMainLoop();
}

void MRDirectorCaller::doCaller() {
  Director* director = Director::getInstance();
  if (GLView* view = director->getGLView()) {
    if (auto* eaglView = static_cast<MREAGLView*>(view->getEAGLView())) {
      // The context is made current on every frame, so the director's GL calls go to this view's
      // context.
      ioskit::GLContext::setCurrent(eaglView->context());
    }
  }
  director->mainLoop();
}

}  // namespace mirelo
