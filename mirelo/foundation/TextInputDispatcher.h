#pragma once

#include <cstddef>
#include <vector>

#include "mirelo/foundation/TextInputDelegate.h"

namespace mirelo {

// Relays the platform keyboard to the engine's text-input clients. Typed text and backspace go to
// the keyboard owner; show and hide notifications go to every registered delegate, in order.
class TextInputDispatcher {
 public:
  // Created once, on first use; lives until the process ends.
  static TextInputDispatcher* getInstance();

  // Delegates are not owned: a delegate removes itself before it goes.
  void addDelegate(TextInputDelegate* delegate);
  void removeDelegate(TextInputDelegate* delegate);
  // The delegate typed text goes to; null for none. It need not be registered.
  void setKeyboardOwner(TextInputDelegate* delegate) { keyboardOwner_ = delegate; }
  TextInputDelegate* getKeyboardOwner() const { return keyboardOwner_; }

  // Ignored for null text or a length of 0.
  void insertText(const char* text, std::size_t length);
  void deleteBackward();

  void keyboardWillShow(const KeyboardNotificationInfo& info);
  void keyboardDidShow(const KeyboardNotificationInfo& info);
  void keyboardWillHide(const KeyboardNotificationInfo& info);
  void keyboardDidHide(const KeyboardNotificationInfo& info);

 private:
  TextInputDispatcher() = default;
  TextInputDispatcher(const TextInputDispatcher&) = delete;
  TextInputDispatcher& operator=(const TextInputDispatcher&) = delete;

  template <typename Notify>
  void notifyAll(Notify notify);

  std::vector<TextInputDelegate*> delegates_;
  TextInputDelegate* keyboardOwner_ = nullptr;
  int notifying_ = 0;
};

}  // namespace mirelo
