/*
 * Checks the text input dispatcher singleton with two recording delegates that write to one shared
 * log. Typed text and deletions go only to the keyboard owner. Keyboard notifications go to every
 * added delegate in the order they were added. A delegate removed during a notification is neither
 * called afterwards nor kept as owner. Since the dispatcher is shared, TearDown removes both
 * delegates and clears the owner so no test sees another's registrations.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirelo/foundation/TextInputDispatcher.h"

namespace mirelo {
namespace {

class Recorder : public TextInputDelegate {
 public:
  Recorder(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  void insertText(const char* text, std::size_t length) override {
    log_->push_back(name_ + " insert " + std::string(text, length));
  }
  void deleteBackward() override { log_->push_back(name_ + " delete"); }
  void keyboardWillShow(const KeyboardNotificationInfo& info) override {
    // Logging the end height shows the info reached the delegate. onWillShow lets a test act in
    // the middle of a notification.
    log_->push_back(name_ + " willShow " + std::to_string(static_cast<int>(info.end.size.height)));
    if (onWillShow) onWillShow();
  }
  void keyboardDidShow(const KeyboardNotificationInfo&) override { log_->push_back(name_ + " didShow"); }
  void keyboardWillHide(const KeyboardNotificationInfo&) override { log_->push_back(name_ + " willHide"); }
  void keyboardDidHide(const KeyboardNotificationInfo&) override { log_->push_back(name_ + " didHide"); }

  std::function<void()> onWillShow;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

class TextInputDispatcherTest : public ::testing::Test {
 protected:
  void TearDown() override {
    dispatcher_->removeDelegate(&a_);
    dispatcher_->removeDelegate(&b_);
    dispatcher_->setKeyboardOwner(nullptr);
  }

  TextInputDispatcher* dispatcher_ = TextInputDispatcher::getInstance();
  std::vector<std::string> log_;
  Recorder a_{"a", &log_};
  Recorder b_{"b", &log_};
};

TEST_F(TextInputDispatcherTest, TextGoesOnlyToTheKeyboardOwner) {
  // With no owner yet, text and deletions reach no one.
  dispatcher_->insertText("x", 1);
  dispatcher_->deleteBackward();
  EXPECT_TRUE(log_.empty()) << "no owner: nothing happens";

  dispatcher_->addDelegate(&a_);
  dispatcher_->addDelegate(&b_);
  dispatcher_->setKeyboardOwner(&b_);
  // The length counts bytes, 6 here. A zero length or a null text reaches no delegate, as the log
  // shows.
  dispatcher_->insertText("h\xc3\xa9llo", 6);
  dispatcher_->insertText("ignored", 0);
  dispatcher_->insertText(nullptr, 3);
  dispatcher_->deleteBackward();
  EXPECT_EQ(log_, (std::vector<std::string>{"b insert h\xc3\xa9llo", "b delete"}));
}

TEST_F(TextInputDispatcherTest, KeyboardNotificationsReachEveryDelegateInOrder) {
  KeyboardNotificationInfo info;
  dispatcher_->keyboardWillShow(info);
  EXPECT_TRUE(log_.empty());

  info.end = Rect(0, 0, 320, 216);
  dispatcher_->addDelegate(&a_);
  dispatcher_->addDelegate(&b_);
  // Adding a delegate already present does not register it twice, so each notification logs a and
  // b once.
  dispatcher_->addDelegate(&a_);  // once is enough
  dispatcher_->keyboardWillShow(info);
  dispatcher_->keyboardDidShow(info);
  dispatcher_->keyboardWillHide(info);
  dispatcher_->keyboardDidHide(info);
  EXPECT_EQ(log_, (std::vector<std::string>{"a willShow 216", "b willShow 216", "a didShow", "b didShow",
                                            "a willHide", "b willHide", "a didHide", "b didHide"}));
}

TEST_F(TextInputDispatcherTest, DelegateRemovedDuringANotificationIsSkippedAndForgotten) {
  dispatcher_->addDelegate(&a_);
  dispatcher_->addDelegate(&b_);
  dispatcher_->setKeyboardOwner(&b_);
  // a runs first and removes b, which is both next in the walk and the keyboard owner. So b gets
  // no willShow, the insertText that follows reaches nobody, and the owner reads null.
  a_.onWillShow = [&] { dispatcher_->removeDelegate(&b_); };
  dispatcher_->keyboardWillShow({});
  dispatcher_->insertText("x", 1);
  EXPECT_EQ(log_, (std::vector<std::string>{"a willShow 0"}));
  EXPECT_EQ(dispatcher_->getKeyboardOwner(), nullptr);
}

}  // namespace
}  // namespace mirelo
