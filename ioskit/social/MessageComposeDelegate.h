#pragma once

namespace ioskit {

class MessageComposeViewController;

// Told how a text message sheet ended; the delegate dismisses the sheet.
class MessageComposeDelegate {
 public:
  enum class Result { Cancelled, Sent, Failed };
  virtual ~MessageComposeDelegate() = default;
  virtual void messageComposeViewControllerDidFinish(MessageComposeViewController* controller,
                                                     Result result) = 0;
};

}  // namespace ioskit
