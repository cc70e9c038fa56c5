#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ioskit/ViewController.h"
#include "ioskit/foundation/URL.h"
#include "ioskit/social/SharingServices.h"

namespace ioskit {

class Bitmap;

// The sheet that posts to a social service (Service::Social or Service::Microblog) with an initial text,
// images and links. With no account on a desktop there is nothing to edit: once presented, the post is
// recorded (sentPosts, and one log line), the completion hears Done and the sheet dismisses itself, all on
// the main loop, as the platform's sheet does when the user posts.
class ComposeViewController : public ViewController {
 public:
  enum class Result { Cancelled, Done };
  struct Post {
    SharingServices::Service service;
    std::string text;
    std::vector<std::string> urls;
    size_t images = 0;
  };

  static bool isAvailableForServiceType(SharingServices::Service service);
  // Null when the service is not one of the two posting services.
  static std::shared_ptr<ComposeViewController> composeViewControllerForServiceType(
      SharingServices::Service service);

  explicit ComposeViewController(SharingServices::Service service);

  SharingServices::Service serviceType() const { return service_; }
  const std::string& initialText() const { return text_; }
  void setInitialText(std::string text) { text_ = std::move(text); }
  void addImage(std::shared_ptr<const Bitmap> image);
  void addURL(const URL& url) { urls_.push_back(url.absoluteString()); }
  void setCompletionHandler(std::function<void(Result)> handler) { completion_ = std::move(handler); }

  void viewDidAppear(bool animated) override;

  // Every post made in this process, oldest first.
  static const std::vector<Post>& sentPosts();
  static void forgetSentPosts();

 private:
  SharingServices::Service service_;
  std::string text_;
  std::vector<std::string> urls_;
  std::vector<std::shared_ptr<const Bitmap>> images_;
  std::function<void(Result)> completion_;
  bool posted_ = false;
};

}  // namespace ioskit
