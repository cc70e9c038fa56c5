#pragma once

#include "ioskit/View.h"

namespace ioskit {

class ViewController;

// The application's window: the root of the view hierarchy that touches and layout start from.
class Window : public View {
 public:
  explicit Window(Rect frame) : View(frame) {}
  ~Window() override;

  // The controller's view becomes the window's content, filling its bounds. Not owned.
  void setRootViewController(ViewController* controller);
  ViewController* rootViewController() const { return rootViewController_; }

  // Makes this the key window of the application and shows it.
  void makeKeyAndVisible();
  bool isKeyWindow() const;

 private:
  ViewController* rootViewController_ = nullptr;
};

}  // namespace ioskit
