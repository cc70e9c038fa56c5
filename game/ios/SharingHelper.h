#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ioskit/social/MailComposeDelegate.h"
#include "ioskit/social/MessageComposeDelegate.h"

namespace ioskit {
class Bitmap;
class ViewController;
}  // namespace ioskit

namespace pelvarin {

// The game's side of sharing: a post to a social service, a text message or a mail, each offered by the
// platform only where it is set up. When a service is not there the failure block hears the service's name
// ("Facebook", "Twitter", "Message", "Email"). Main thread only.
class SharingHelper : public ioskit::MailComposeDelegate, public ioskit::MessageComposeDelegate {
 public:
  using FailureBlock = std::function<void(const std::string& service)>;

  static SharingHelper& sharedInstance();

  ioskit::ViewController* baseViewController() const { return baseViewController_; }
  void setBaseViewController(ioskit::ViewController* controller) { baseViewController_ = controller; }
  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  const std::string& link() const { return link_; }
  void setLink(std::string link) { link_ = std::move(link); }
  const std::shared_ptr<const ioskit::Bitmap>& image() const { return image_; }
  void setImage(std::shared_ptr<const ioskit::Bitmap> image) { image_ = std::move(image); }
  const std::vector<std::string>& toRecipients() const { return toRecipients_; }
  void setToRecipients(std::vector<std::string> recipients) { toRecipients_ = std::move(recipients); }
  const std::string& subject() const { return subject_; }
  void setSubject(std::string subject) { subject_ = std::move(subject); }
  const std::string& messageBody() const { return messageBody_; }
  void setMessageBody(std::string body) { messageBody_ = std::move(body); }
  bool isHTMLInSharingEmail() const { return isHTMLInSharingEmail_; }
  void setIsHTMLInSharingEmail(bool isHTML) { isHTMLInSharingEmail_ = isHTML; }
  // The helper keeps its own copy of the block, so the caller's may go away.
  const FailureBlock& failureBlock() const { return failureBlock_; }
  void setFailureBlock(FailureBlock block) { failureBlock_ = std::move(block); }

  void shareEmail();
  void shareMessage();
  void shareFacebook();
  void shareTwitter();
  void mailComposeControllerDidFinish(ioskit::MailComposeViewController* controller,
                                      ioskit::MailComposeDelegate::Result result,
                                      const ioskit::Error* error) override;
  void messageComposeViewControllerDidFinish(ioskit::MessageComposeViewController* controller,
                                             ioskit::MessageComposeDelegate::Result result) override;

  // Back to the state of a fresh process (tests).
  void reset();

 private:
  SharingHelper() = default;
  void post(bool microblog);
  void fail(const char* service);

  ioskit::ViewController* baseViewController_ = nullptr;
  std::string text_;
  std::string link_;
  std::shared_ptr<const ioskit::Bitmap> image_;
  std::vector<std::string> toRecipients_;
  std::string subject_;
  std::string messageBody_;
  bool isHTMLInSharingEmail_ = false;
  FailureBlock failureBlock_;
};

}  // namespace pelvarin
