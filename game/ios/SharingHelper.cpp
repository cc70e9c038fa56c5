/*
 * Presents the platform's share sheets for social posts, text messages and mail. Callers first
 * fill the shared fields (text, link, image, recipients, subject, body) and then call a share
 * method. Each share method checks that its service is available. If it is not, it logs and calls
 * the failure block with the service name; otherwise it builds the sheet and presents it over
 * baseViewController_. The delegate callbacks dismiss the finished message and mail sheets.
 */
#include "game/ios/SharingHelper.h"

#include "ioskit/Application.h"
#include "ioskit/Log.h"
#include "ioskit/ViewController.h"
#include "ioskit/foundation/URL.h"
#include "ioskit/social/ComposeViewController.h"
#include "ioskit/social/MailComposeViewController.h"
#include "ioskit/social/MessageComposeViewController.h"

namespace pelvarin {

using ioskit::SharingServices;

SharingHelper& SharingHelper::sharedInstance() {
  static SharingHelper instance;
  return instance;
}

void SharingHelper::reset() {
  baseViewController_ = nullptr;
  text_.clear();
  link_.clear();
  image_.reset();
  toRecipients_.clear();
  subject_.clear();
  messageBody_.clear();
  isHTMLInSharingEmail_ = false;
  // The failure block is cleared too, so later failures go unreported until a new block is set.
  failureBlock_ = nullptr;
}

void SharingHelper::fail(const char* service) {
  // A copy: the block may replace itself while it runs.
  FailureBlock block = failureBlock_;
  if (block) block(service);
}

void SharingHelper::post(bool microblog) {
  const SharingServices::Service service =
      microblog ? SharingServices::Service::Microblog : SharingServices::Service::Social;
  // When the service is unavailable nothing is presented. The player only sees the result of the
  // failure block.
  if (!ioskit::ComposeViewController::isAvailableForServiceType(service)) {
    ioskit::log("%s", microblog ? "Cannot Share Twitter" : "Cannot Share Facebook");
    // What the player asked for, and how the desktop would take it.
    ioskit::log("share: not posted to %s (the service is off; %s switches it on): \"%s\"%s%s",
                SharingServices::name(service), SharingServices::settingFor(service).c_str(), text_.c_str(),
                link_.empty() ? "" : " with ", link_.c_str());
    fail(microblog ? "Twitter" : "Facebook");
    return;
  }
  auto sheet = ioskit::ComposeViewController::composeViewControllerForServiceType(service);
  sheet->setInitialText(text_);
  // The image and the link are both optional. A link that does not parse as a URL is dropped, but
  // the text is still posted.
  if (image_) sheet->addImage(image_);
  if (!link_.empty()) {
    if (std::optional<ioskit::URL> url = ioskit::URL::withString(link_)) {
      sheet->addURL(*url);
    } else {
      ioskit::log("SharingHelper: the link is not a URL; shared without it");
    }
  }
  // Without a base controller the sheet is built but never shown, and no failure is reported.
  if (baseViewController_) baseViewController_->presentViewController(sheet, true);
}

void SharingHelper::shareFacebook() {
  post(false);
}

void SharingHelper::shareTwitter() {
  post(true);
}

void SharingHelper::shareMessage() {
  // The sheet is made before the availability check, so it is thrown away when texts cannot be
  // sent.
  auto sheet = std::make_shared<ioskit::MessageComposeViewController>();
  sheet->setMessageComposeDelegate(this);
  // A message carries only messageBody_; text_, link_ and image_ are not used.
  if (!ioskit::MessageComposeViewController::canSendText()) {
    ioskit::log("%s", "Cannot Share Message.");
    ioskit::log("share: message not sent (the service is off; %s switches it on): \"%s\"",
                SharingServices::settingFor(SharingServices::Service::Message).c_str(), messageBody_.c_str());
    fail("Message");
    return;
  }
  sheet->setBody(messageBody_);
  if (baseViewController_) baseViewController_->presentViewController(sheet, true);
}

void SharingHelper::shareEmail() {
  auto sheet = std::make_shared<ioskit::MailComposeViewController>();
  sheet->setMailComposeDelegate(this);
  if (!ioskit::MailComposeViewController::canSendMail()) {
    // With no mail account, the mail app is opened through an empty mailto: link, and the failure
    // block is still called.
    if (ioskit::Application* app = ioskit::Application::shared()) app->openURL("mailto:");
    fail("Email");
    return;
  }
  sheet->setSubject(subject_);
  sheet->setToRecipients(toRecipients_);
  // isHTMLInSharingEmail_ decides whether the body is sent as HTML or plain text.
  sheet->setMessageBody(messageBody_, isHTMLInSharingEmail_);
  if (baseViewController_) baseViewController_->presentViewController(sheet, true);
}

void SharingHelper::mailComposeControllerDidFinish(ioskit::MailComposeViewController* controller,
                                                   ioskit::MailComposeDelegate::Result,
                                                   const ioskit::Error*) {
  // Both delegates dismiss whatever the result, so a sent, saved or cancelled sheet closes the
  // same way.
  if (controller) controller->dismissViewControllerAnimated(true);
}

void SharingHelper::messageComposeViewControllerDidFinish(ioskit::MessageComposeViewController* controller,
                                                          ioskit::MessageComposeDelegate::Result) {
  if (controller) controller->dismissViewControllerAnimated(true);
}

}  // namespace pelvarin
