#pragma once

#include <string>
#include <vector>

#include "ioskit/ViewController.h"

namespace ioskit {

class MailComposeDelegate;

// The sheet that sends a mail. On a desktop the mail goes to the desktop's mail program: once presented,
// the sheet opens a "mailto:" URL with the recipients, the subject and the body (Application::openURL, which
// hands it over only when opening URLs is enabled) and tells its delegate Sent or Failed, on the main loop.
// A "mailto:" body is plain text: an HTML body goes as it is written.
class MailComposeViewController : public ViewController {
 public:
  // Whether this desktop offers mail (SharingServices, Service::Mail).
  static bool canSendMail();

  MailComposeViewController();

  void setMailComposeDelegate(MailComposeDelegate* delegate) { delegate_ = delegate; }
  MailComposeDelegate* mailComposeDelegate() const { return delegate_; }
  void setSubject(std::string subject) { subject_ = std::move(subject); }
  void setToRecipients(std::vector<std::string> recipients) { recipients_ = std::move(recipients); }
  void setMessageBody(std::string body, bool isHTML) {
    body_ = std::move(body);
    isHTML_ = isHTML;
  }
  const std::string& subject() const { return subject_; }
  const std::string& messageBody() const { return body_; }
  bool isHTML() const { return isHTML_; }
  const std::vector<std::string>& toRecipients() const { return recipients_; }

  // The URL the mail is handed over as: every part percent-encoded.
  std::string composedURL() const;

  void viewDidAppear(bool animated) override;

 private:
  MailComposeDelegate* delegate_ = nullptr;
  std::string subject_;
  std::string body_;
  bool isHTML_ = false;
  std::vector<std::string> recipients_;
  bool sent_ = false;
};

}  // namespace ioskit
