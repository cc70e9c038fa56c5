#include "mirelo/foundation/TextInputDispatcher.h"

#include <algorithm>

namespace mirelo {

TextInputDispatcher* TextInputDispatcher::getInstance() {
  // A function-local static: its construction happens once even with concurrent first calls, and
  // it is destroyed at process exit.
  static TextInputDispatcher instance;
  return &instance;
}

void TextInputDispatcher::addDelegate(TextInputDelegate* delegate) {
  if (!delegate || std::find(delegates_.begin(), delegates_.end(), delegate) != delegates_.end()) return;
  delegates_.push_back(delegate);
}

void TextInputDispatcher::removeDelegate(TextInputDelegate* delegate) {
  if (notifying_ > 0) {
    // Cleared rather than erased: a notification is walking the list right now.
    std::replace(delegates_.begin(), delegates_.end(), delegate, static_cast<TextInputDelegate*>(nullptr));
  } else {
    delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), delegate), delegates_.end());
  }
  if (keyboardOwner_ == delegate) keyboardOwner_ = nullptr;
}

void TextInputDispatcher::insertText(const char* text, std::size_t length) {
  if (!text || length == 0) return;
  if (keyboardOwner_) keyboardOwner_->insertText(text, length);
}

void TextInputDispatcher::deleteBackward() {
  if (keyboardOwner_) keyboardOwner_->deleteBackward();
}

template <typename Notify>
void TextInputDispatcher::notifyAll(Notify notify) {
  // By index: a delegate may register another one from its notification.
  ++notifying_;
  for (std::size_t i = 0; i < delegates_.size(); ++i) {
    if (TextInputDelegate* delegate = delegates_[i]) notify(delegate);
  }
  if (--notifying_ == 0) {
    delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), nullptr), delegates_.end());
  }
}

void TextInputDispatcher::keyboardWillShow(const KeyboardNotificationInfo& info) {
  notifyAll([&](TextInputDelegate* d) { d->keyboardWillShow(info); });
}

void TextInputDispatcher::keyboardDidShow(const KeyboardNotificationInfo& info) {
  notifyAll([&](TextInputDelegate* d) { d->keyboardDidShow(info); });
}

void TextInputDispatcher::keyboardWillHide(const KeyboardNotificationInfo& info) {
  notifyAll([&](TextInputDelegate* d) { d->keyboardWillHide(info); });
}

void TextInputDispatcher::keyboardDidHide(const KeyboardNotificationInfo& info) {
  notifyAll([&](TextInputDelegate* d) { d->keyboardDidHide(info); });
}

}  // namespace mirelo
