#pragma once

#include <cstdint>

namespace mirelo {
class EventListener;
}  // namespace mirelo

namespace mirelo::ui {

class Widget;

// Moves the keyboard-style focus between widgets from what its listener hears (keys, a game controller).
// The engine makes none itself: the widgets keep its focused widget current and delete it when the focused
// widget goes (see Widget).
class FocusNavigationController {
 public:
  // Registers the listener with the director's event dispatcher at the fixed priority (not 0) and keeps a
  // reference to it.
  FocusNavigationController(EventListener* listener, int32_t fixedPriority);
  // Removes the listener from the director's event dispatcher.
  ~FocusNavigationController();
  FocusNavigationController(const FocusNavigationController&) = delete;
  FocusNavigationController& operator=(const FocusNavigationController&) = delete;

  EventListener* getListener() const { return listener_; }
  Widget* getFocusedWidget() const { return focusedWidget_; }
  void setFocusedWidget(Widget* widget) { focusedWidget_ = widget; }

 private:
  EventListener* listener_;  // retained
  Widget* focusedWidget_ = nullptr;
};

}  // namespace mirelo::ui
