#pragma once

#include <cstddef>

#include "mirelo/foundation/Rect.h"

namespace mirelo {

// What the platform tells about the on-screen keyboard when it appears or goes: its rectangle before
// and after the change, and how long the change is animated.
struct KeyboardNotificationInfo {
  Rect begin;
  Rect end;
  float duration = 0;
};

// An engine object that edits text: typed text and backspace reach the one attached to the keyboard,
// keyboard notifications reach every registered one.
class TextInputDelegate {
 public:
  virtual ~TextInputDelegate() = default;

  // length is in bytes of UTF-8.
  virtual void insertText(const char* text, std::size_t length) = 0;
  virtual void deleteBackward() = 0;

  virtual void keyboardWillShow(const KeyboardNotificationInfo& info) = 0;
  virtual void keyboardDidShow(const KeyboardNotificationInfo& info) = 0;
  virtual void keyboardWillHide(const KeyboardNotificationInfo& info) = 0;
  virtual void keyboardDidHide(const KeyboardNotificationInfo& info) = 0;
};

}  // namespace mirelo
