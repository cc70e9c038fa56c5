/*
 * Tests for the sharing layer: which services the IOSKIT_SHARE environment variable enables, and
 * how presented compose sheets finish. The fixture supplies root(), the controller that presents
 * each sheet, and settle(), which is called before each check. A presented post completes with
 * Done, is recorded in sentPosts and dismisses itself. Mail and message sheets report Sent to
 * their delegates and hand a percent-encoded mailto or sms URL to the application's openedURLs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ioskit/social/ComposeViewController.h"
#include "ioskit/social/MailComposeDelegate.h"
#include "ioskit/social/MailComposeViewController.h"
#include "ioskit/social/MessageComposeDelegate.h"
#include "ioskit/social/MessageComposeViewController.h"
#include "ioskit/social/SharingServices.h"
#include "tests/support/ServiceFixture.h"

namespace ioskit {
namespace {

using Service = SharingServices::Service;

class SharingTest : public support::ServiceFixture {};

TEST_F(SharingTest, ServicesAreOffUnlessTheEnvironmentListsThem) {
  // The variable unset enables nothing. Names are separated by commas, and the empty item in
  // "social,,message" is skipped. "all" enables every service. The row "Social,nonsense" enables
  // none.
  struct Case {
    const char* list;
    std::vector<bool> expected;  // social, microblog, message, mail
  } cases[] = {
      {nullptr, {false, false, false, false}},           {"mail", {false, false, false, true}},
      {"social,,message", {true, false, true, false}},   {"all", {true, true, true, true}},
      {"Social,nonsense", {false, false, false, false}},
  };
  for (const Case& c : cases) {
    // A null list unsets the variable instead of setting it to an empty string.
    support::ScopedEnv env("IOSKIT_SHARE", c.list ? std::optional<std::string>(c.list) : std::nullopt);
    std::vector<bool> available;
    for (Service s : {Service::Social, Service::Microblog, Service::Message, Service::Mail})
      available.push_back(SharingServices::isAvailable(s));
    EXPECT_EQ(available, c.expected) << (c.list ? c.list : "(unset)");
  }
  support::ScopedEnv env("IOSKIT_SHARE", "all");
  // Even with every service on, mail is not a posting service, and message yields no compose
  // controller.
  EXPECT_FALSE(ComposeViewController::isAvailableForServiceType(Service::Mail)) << "not a posting service";
  EXPECT_EQ(ComposeViewController::composeViewControllerForServiceType(Service::Message), nullptr);
}

TEST_F(SharingTest, PresentedPostIsRecordedCompletedAndGone) {
  auto sheet = ComposeViewController::composeViewControllerForServiceType(Service::Social);
  sheet->setInitialText("hello");
  sheet->addURL(*URL::withString("https://store.pelvarin.example/"));
  // A null image adds nothing, so the post records zero images.
  sheet->addImage(nullptr);  // nothing to add
  std::vector<ComposeViewController::Result> results;
  sheet->setCompletionHandler([&](ComposeViewController::Result r) { results.push_back(r); });
  // The weak pointer watches the sheet after its ownership moves into the presentation.
  std::weak_ptr<ComposeViewController> weak = sheet;
  ASSERT_TRUE(root()->presentViewController(std::move(sheet), true));
  settle(2);
  // The completion handler is called exactly once, with Done.
  EXPECT_EQ(results, (std::vector<ComposeViewController::Result>{ComposeViewController::Result::Done}));
  ASSERT_EQ(ComposeViewController::sentPosts().size(), 1u);
  const auto& post = ComposeViewController::sentPosts()[0];
  EXPECT_EQ(post.text, "hello");
  EXPECT_EQ(post.urls, (std::vector<std::string>{"https://store.pelvarin.example/"}));
  EXPECT_EQ(post.images, 0u);
  EXPECT_TRUE(weak.expired()) << "the sheet dismissed itself";
}

class RecordingComposeDelegate : public MailComposeDelegate, public MessageComposeDelegate {
 public:
  std::vector<std::string> heard;
  void mailComposeControllerDidFinish(MailComposeViewController* c, MailComposeDelegate::Result r,
                                      const Error* e) override {
    heard.push_back(std::string("mail ") + (r == MailComposeDelegate::Result::Sent ? "sent" : "failed") +
                    (e ? " with error" : ""));
    // The delegate dismisses the sheet itself, which leaves root with no presented controller at
    // the end of the test.
    c->dismissViewControllerAnimated(true);
  }
  void messageComposeViewControllerDidFinish(MessageComposeViewController* c,
                                             MessageComposeDelegate::Result r) override {
    heard.push_back(std::string("message ") +
                    (r == MessageComposeDelegate::Result::Sent ? "sent" : "failed"));
    c->dismissViewControllerAnimated(true);
  }
};

TEST_F(SharingTest, MailAndMessageGoToTheDesktopAsEncodedURLs) {
  RecordingComposeDelegate delegate;
  auto mail = std::make_shared<MailComposeViewController>();
  mail->setMailComposeDelegate(&delegate);
  // The expected URL shows the encoding: '@' becomes %40, '&' %26, '=' %3D, a space %20, a newline
  // %0A and '?' %3F, with recipients joined by commas.
  mail->setToRecipients({"a@b.example", "c&d=1@e.example"});
  mail->setSubject("Gold & more");
  mail->setMessageBody("line 1\nline 2?", false);
  ASSERT_TRUE(root()->presentViewController(mail, true));
  settle(2);
  auto message = std::make_shared<MessageComposeViewController>();
  message->setMessageComposeDelegate(&delegate);
  message->setBody("hi there");
  // The message is presented only after the mail sheet has settled, so openedURLs lists the mail
  // URL first.
  ASSERT_TRUE(root()->presentViewController(message, true));
  settle(2);
  EXPECT_EQ(delegate.heard, (std::vector<std::string>{"mail sent", "message sent"}));
  EXPECT_EQ(
      Application::shared()->openedURLs(),
      (std::vector<std::string>{
          "mailto:a%40b.example,c%26d%3D1%40e.example?subject=Gold%20%26%20more&body=line%201%0Aline%202%3F",
          "sms:?body=hi%20there"}));
  EXPECT_EQ(root()->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace ioskit
