/*
 * Hands a text message to the desktop's sms handler. On first appearance it builds an sms URL from
 * the recipients and body and opens it through the shared Application. It then tells the delegate,
 * if there is one, Sent or Failed according to whether the hand-over succeeded.
 */
#include "ioskit/social/MessageComposeViewController.h"

#include "ioskit/Application.h"
#include "ioskit/Screen.h"
#include "ioskit/View.h"
#include "ioskit/foundation/URL.h"
#include "ioskit/social/MessageComposeDelegate.h"
#include "ioskit/social/SharingServices.h"

namespace ioskit {

bool MessageComposeViewController::canSendText() {
  return SharingServices::isAvailable(SharingServices::Service::Message);
}

MessageComposeViewController::MessageComposeViewController() {
  setView(std::make_unique<View>(Screen::main().bounds()));
}

std::string MessageComposeViewController::composedURL() const {
  std::string url = "sms:";
  // Joined as in mail: recipients are encoded separately and separated by commas, and the body
  // query is added even when the body is empty.
  for (size_t i = 0; i < recipients_.size(); ++i) url += (i ? "," : "") + URL::percentEncode(recipients_[i]);
  return url + "?body=" + URL::percentEncode(body_);
}

void MessageComposeViewController::viewDidAppear(bool) {
  // sent_ makes the URL open once per controller, even if the view appears again.
  if (sent_) return;
  sent_ = true;
  Application* app = Application::shared();
  const bool handedOver = app && app->openURL(composedURL());
  if (delegate_) {
    delegate_->messageComposeViewControllerDidFinish(
        this, handedOver ? MessageComposeDelegate::Result::Sent : MessageComposeDelegate::Result::Failed);
  }
}

}  // namespace ioskit
