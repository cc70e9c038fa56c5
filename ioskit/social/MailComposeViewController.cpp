/*
 * Hands a mail to the desktop. On first appearance the controller builds a mailto URL from the
 * recipients, subject and body and asks the shared Application to open it. The delegate then hears
 * Sent when the hand-over succeeded, or Failed with an error otherwise; without a delegate nothing
 * is reported.
 */
#include "ioskit/social/MailComposeViewController.h"

#include "ioskit/Application.h"
#include "ioskit/Screen.h"
#include "ioskit/View.h"
#include "ioskit/foundation/Error.h"
#include "ioskit/foundation/URL.h"
#include "ioskit/social/MailComposeDelegate.h"
#include "ioskit/social/SharingServices.h"

namespace ioskit {

bool MailComposeViewController::canSendMail() {
  return SharingServices::isAvailable(SharingServices::Service::Mail);
}

MailComposeViewController::MailComposeViewController() {
  setView(std::make_unique<View>(Screen::main().bounds()));
}

std::string MailComposeViewController::composedURL() const {
  std::string url = "mailto:";
  // Each recipient is encoded on its own and the results are joined with commas. With no
  // recipients the URL is "mailto:" followed directly by the query, and the subject and body are
  // added even when empty.
  for (size_t i = 0; i < recipients_.size(); ++i) url += (i ? "," : "") + URL::percentEncode(recipients_[i]);
  return url + "?subject=" + URL::percentEncode(subject_) + "&body=" + URL::percentEncode(body_);
}

void MailComposeViewController::viewDidAppear(bool) {
  if (sent_) return;
  sent_ = true;
  Application* app = Application::shared();
  // A missing Application counts as a failed hand-over.
  const bool handedOver = app && app->openURL(composedURL());
  if (!delegate_) return;
  if (handedOver) {
    delegate_->mailComposeControllerDidFinish(this, MailComposeDelegate::Result::Sent, nullptr);
  } else {
    // The error lives only in this stack frame, so a delegate must copy anything it keeps from it.
    Error error{"ioskit.mail", 1, "The desktop could not take the mail."};
    delegate_->mailComposeControllerDidFinish(this, MailComposeDelegate::Result::Failed, &error);
  }
}

}  // namespace ioskit
