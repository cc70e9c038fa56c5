#pragma once

namespace ioskit {

class MailComposeViewController;
struct Error;

// Told how a mail sheet ended (with an error when it failed); the delegate dismisses the sheet.
class MailComposeDelegate {
 public:
  enum class Result { Cancelled, Saved, Sent, Failed };
  virtual ~MailComposeDelegate() = default;
  virtual void mailComposeControllerDidFinish(MailComposeViewController* controller, Result result,
                                              const Error* error) = 0;
};

}  // namespace ioskit
