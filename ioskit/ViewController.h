#pragma once

#include <functional>
#include <memory>

#include "ioskit/InterfaceOrientation.h"
#include "ioskit/View.h"

namespace ioskit {

// Owns one view and answers the application's questions about rotation and the status bar. The defaults
// are the platform's: portrait only before system version 6, and after it every orientation but upside
// down on a phone, all four on a pad. A controller can present another modally over its window (a sheet,
// a leaderboard, a full-screen advertisement).
class ViewController {
 public:
  ViewController() = default;
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  View* view() const { return view_.get(); }
  // Takes ownership; a previous view is removed from its superview and deleted.
  void setView(std::unique_ptr<View> view);

  // The presented controller's view covers the window of this controller's view, above everything in it,
  // until it is dismissed; the presenter keeps the controller alive meanwhile. There is no animation: the
  // view is up at once, and viewDidAppear and then the completion follow on the main loop. Refused (false,
  // logged) for no controller, while this controller presents another, or when its view is in no window.
  bool presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion = nullptr);
  // Dismisses the controller this one presents; sent to a presented controller, it goes to the presenter,
  // as on the platform. The view leaves the window at once; viewDidDisappear, the release of the controller
  // and then the completion follow on the main loop (so a controller may dismiss itself from its own
  // touch handling). Nothing happens when nothing is presented.
  void dismissViewControllerAnimated(bool animated, std::function<void()> completion = nullptr);
  ViewController* presentedViewController() const { return presented_.get(); }
  ViewController* presentingViewController() const { return presenting_; }
  virtual void viewDidAppear(bool animated) {}
  virtual void viewDidDisappear(bool animated) {}

  bool wantsFullScreenLayout() const { return wantsFullScreenLayout_; }
  void setWantsFullScreenLayout(bool wants) { wantsFullScreenLayout_ = wants; }

  // Asked before system version 6.
  virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation);
  // Asked from system version 6 on; the application also narrows by the orientations it declares.
  virtual unsigned supportedInterfaceOrientations();
  virtual bool shouldAutorotate() { return true; }
  virtual bool prefersStatusBarHidden() { return false; }
  // After the interface turned; the view already has its new frame.
  virtual void didRotateFromInterfaceOrientation(InterfaceOrientation from) {}
  virtual void didReceiveMemoryWarning() {}
  virtual void viewDidUnload() {}

 private:
  std::unique_ptr<View> view_;
  bool wantsFullScreenLayout_ = false;
  std::shared_ptr<ViewController> presented_;
  ViewController* presenting_ = nullptr;
};

}  // namespace ioskit
