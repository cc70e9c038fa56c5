#pragma once

#include <memory>

#include "ioskit/InterfaceOrientation.h"
#include "ioskit/View.h"

namespace ioskit {

// Owns one view and answers the application's questions about rotation and the status bar. The defaults
// are the platform's: portrait only before system version 6, and after it every orientation but upside
// down on a phone, all four on a pad.
class ViewController {
 public:
  ViewController() = default;
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  View* view() const { return view_.get(); }
  // Takes ownership; a previous view is removed from its superview and deleted.
  void setView(std::unique_ptr<View> view);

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
};

}  // namespace ioskit
