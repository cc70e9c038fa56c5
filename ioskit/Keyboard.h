#pragma once

#include <string>

#include "ioskit/Geometry.h"
#include "ioskit/TextRange.h"
#include "ioskit/foundation/PlistValue.h"

namespace ioskit {

// The on-screen keyboard. It comes up when a view that is a TextInput becomes the first responder and
// goes when that view resigns; each change is posted through the default notification centre, "will"
// then "did", with the keyboard's frame before and after the change in window points (origin top left) and
// the animation's duration. From system 8 on the frames are in the interface's own orientation; before 8,
// as that platform gave them, in the screen's fixed coordinates: those of the device held upright, whatever
// the interface's orientation. While it is up, what the user types
// (the window's keys, the headless backend's injected text) goes to the first responder.
class Keyboard {
 public:
  static constexpr const char* kWillShowNotification = "KeyboardWillShow";
  static constexpr const char* kDidShowNotification = "KeyboardDidShow";
  static constexpr const char* kWillHideNotification = "KeyboardWillHide";
  static constexpr const char* kDidHideNotification = "KeyboardDidHide";
  // User-info keys: the two frames as arrays of four reals (x, y, width, height), the duration a real.
  static constexpr const char* kFrameBeginUserInfoKey = "KeyboardFrameBegin";
  static constexpr const char* kFrameEndUserInfoKey = "KeyboardFrameEnd";
  static constexpr const char* kAnimationDurationUserInfoKey = "KeyboardAnimationDuration";

  static constexpr double kAnimationDuration = 0.25;
  // Heights in points with the interface upright and turned on its side.
  static constexpr double kPortraitHeight = 216;
  static constexpr double kLandscapeHeight = 162;

  static Keyboard& shared();

  bool isVisible() const { return visible_; }
  // Where the keyboard stands (up) or would stand (down) on the main screen now.
  Rect frame() const;

  // Called by views as they become and resign first responder.
  void show();
  void hide();

  // What the user types, for the first responder while the keyboard is up; ignored otherwise.
  void insertText(const std::string& text);
  void deleteBackward();
  // An input method's composition: shown marked, then committed (unmarked) or replaced.
  void setMarkedText(const std::string& text);
  void unmarkText();

  // A frame of a keyboard notification's user info (a zero rectangle when it is missing or malformed).
  static Rect rectFromUserInfo(const PlistValue& userInfo, const char* key);

 private:
  Keyboard() = default;
  void post(const char* name, Rect begin, Rect end);

  bool visible_ = false;
};

}  // namespace ioskit
