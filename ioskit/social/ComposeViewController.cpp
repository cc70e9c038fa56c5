/*
 * Stands in for the social post sheet. A controller is made only for the two posting services and
 * gathers text, links and images. On its first appearance it records a Post in a process-wide
 * list, logs it, calls the completion with Done and dismisses itself. sentPosts and
 * forgetSentPosts read and clear that list.
 */
#include "ioskit/social/ComposeViewController.h"

#include "ioskit/Log.h"
#include "ioskit/Screen.h"
#include "ioskit/View.h"

namespace ioskit {
namespace {

std::vector<ComposeViewController::Post>& posts() {
  static std::vector<ComposeViewController::Post> sent;
  return sent;
}

bool isPostingService(SharingServices::Service service) {
  return service == SharingServices::Service::Social || service == SharingServices::Service::Microblog;
}

}  // namespace

bool ComposeViewController::isAvailableForServiceType(SharingServices::Service service) {
  return isPostingService(service) && SharingServices::isAvailable(service);
}

std::shared_ptr<ComposeViewController> ComposeViewController::composeViewControllerForServiceType(
    SharingServices::Service service) {
  // Mail and Message get no controller here. Availability is not checked, so a sheet can be made
  // for a posting service that is switched off.
  if (!isPostingService(service)) return nullptr;
  return std::make_shared<ComposeViewController>(service);
}

ComposeViewController::ComposeViewController(SharingServices::Service service) : service_(service) {
  setView(std::make_unique<View>(Screen::main().bounds()));
}

void ComposeViewController::addImage(std::shared_ptr<const Bitmap> image) {
  if (image) images_.push_back(std::move(image));
}

void ComposeViewController::viewDidAppear(bool) {
  // viewDidAppear can run again if the sheet reappears; posted_ keeps it to one post and one
  // completion per controller.
  if (posted_) return;
  posted_ = true;
  // Only the number of images is recorded, not the bitmaps themselves.
  posts().push_back({service_, text_, urls_, images_.size()});
  log("share: posted to %s: \"%s\" with %zu link(s) and %zu image(s)", SharingServices::name(service_),
      text_.c_str(), urls_.size(), images_.size());
  // Kept alive by the presenter until the dismissal lands.
  std::function<void(Result)> completion = completion_;
  // The handler is called through the local copy, so it stays alive even if it replaces or clears
  // completion_ while running.
  if (completion) completion(Result::Done);
  dismissViewControllerAnimated(true);
}

const std::vector<ComposeViewController::Post>& ComposeViewController::sentPosts() {
  return posts();
}

void ComposeViewController::forgetSentPosts() {
  posts().clear();
}

}  // namespace ioskit
