#pragma once

#include <string>
#include <vector>

#include "ioskit/ViewController.h"

namespace ioskit {

class MessageComposeDelegate;

// The sheet that sends a text message. On a desktop the message goes to the desktop's own handler: once
// presented, the sheet opens an "sms:" URL with the recipients and the body (Application::openURL, which
// hands it over only when opening URLs is enabled) and tells its delegate Sent or Failed, on the main loop.
class MessageComposeViewController : public ViewController {
 public:
  // Whether this desktop offers messages (SharingServices, Service::Message).
  static bool canSendText();

  MessageComposeViewController();

  void setMessageComposeDelegate(MessageComposeDelegate* delegate) { delegate_ = delegate; }
  MessageComposeDelegate* messageComposeDelegate() const { return delegate_; }
  void setBody(std::string body) { body_ = std::move(body); }
  const std::string& body() const { return body_; }
  void setRecipients(std::vector<std::string> recipients) { recipients_ = std::move(recipients); }

  // The URL the message is handed over as: every part percent-encoded.
  std::string composedURL() const;

  void viewDidAppear(bool animated) override;

 private:
  MessageComposeDelegate* delegate_ = nullptr;
  std::string body_;
  std::vector<std::string> recipients_;
  bool sent_ = false;
};

}  // namespace ioskit
