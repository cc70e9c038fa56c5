#include "ioskit/ViewController.h"

#include "ioskit/Device.h"
#include "ioskit/Window.h"

namespace ioskit {

ViewController::~ViewController() {
  if (view_) {
    if (Window* window = view_->window(); window && window->rootViewController() == this) {
      window->setRootViewController(nullptr);
    }
  }
}

void ViewController::setView(std::unique_ptr<View> view) {
  if (view_) view_->removeFromSuperview();
  view_ = std::move(view);
}

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) {
  return orientation == InterfaceOrientation::Portrait;
}

unsigned ViewController::supportedInterfaceOrientations() {
  return Device::current().userInterfaceIdiom() == Device::Idiom::Pad ? kOrientationMaskAll
                                                                      : kOrientationMaskAllButUpsideDown;
}

}  // namespace ioskit
