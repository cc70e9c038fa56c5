#pragma once

#include "ioskit/ViewController.h"

namespace mirelo {

// Hosts the OpenGL view: landscape only, status bar hidden.
class RootViewController : public ioskit::ViewController {
 public:
  bool shouldAutorotateToInterfaceOrientation(ioskit::InterfaceOrientation orientation) override;
  unsigned supportedInterfaceOrientations() override;
  bool shouldAutorotate() override { return true; }
  bool prefersStatusBarHidden() override { return true; }
  // Tells the application the surface's new size in pixels.
  void didRotateFromInterfaceOrientation(ioskit::InterfaceOrientation from) override;
};

}  // namespace mirelo
