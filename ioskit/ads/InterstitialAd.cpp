/*
 * Loads and shows a full-screen advertisement. A load posts one check of HouseAds::refusal to the
 * main loop; a showing builds a controller whose view paints the house art, and the presenter
 * covers the window with it. A click dismisses through the presenter, the controller's
 * viewDidDisappear calls back into the advertisement, and weak pointers keep the posted work and
 * the sheet from keeping the advertisement alive.
 */
#include "ioskit/ads/InterstitialAd.h"

#include <algorithm>
#include <cmath>

#include "ioskit/Bitmap.h"
#include "ioskit/Log.h"
#include "ioskit/RunLoop.h"
#include "ioskit/Screen.h"
#include "ioskit/View.h"
#include "ioskit/ViewController.h"
#include "ioskit/ads/HouseAds.h"
#include "ioskit/ads/InterstitialAdDelegate.h"

namespace ioskit {
namespace {

// The art, whole and centred, on a dark ground the size of the screen.
class InterstitialView : public View {
 public:
  InterstitialView(Rect frame, std::function<void()> clicked) : View(frame), clicked_(std::move(clicked)) {}

  void layoutSubviews() override {
    const double scale = Screen::main().scale();
    // Sized in pixels: 320 by 480 points at scale 2 gives a 640 by 960 bitmap.
    auto screen = std::make_shared<Bitmap>(static_cast<int>(std::lround(bounds().size.width * scale)),
                                           static_cast<int>(std::lround(bounds().size.height * scale)));
    std::shared_ptr<const Bitmap> art = HouseAds::art(HouseAds::Format::Interstitial);
    if (screen->empty()) return;
    Bitmap ground(1, 1);
    ground.setPixel(0, 0, {12, 9, 6, 255});
    screen->drawImage(ground, Rect{{0, 0}, {double(screen->width()), double(screen->height())}});
    if (art) {
      // The smaller ratio fits the whole art: 640 by 1136 art on that 640 by 960 screen gives a
      // fit of about 0.845, so about 541 by 960 pixels, about 50 pixels in from each side.
      const double fit =
          std::min(double(screen->width()) / art->width(), double(screen->height()) / art->height());
      const Size size{art->width() * fit, art->height() * fit};
      screen->drawImage(
          *art, Rect{{(screen->width() - size.width) / 2, (screen->height() - size.height) / 2}, size});
    }
    layer()->setContents(std::move(screen));
  }

  void touchesEnded(const TouchSet&, const TouchEvent&) override {
    if (clicked_) clicked_();
  }

 private:
  std::function<void()> clicked_;
};

// The player's click dismisses the advertisement; once it is down, however it went, the advertisement hears
// of it.
class InterstitialViewController : public ViewController {
 public:
  explicit InterstitialViewController(std::function<void()> dismissed) : dismissed_(std::move(dismissed)) {
    setView(std::make_unique<InterstitialView>(Screen::main().bounds(), [this] { clicked(); }));
  }
  void viewDidDisappear(bool) override {
    if (dismissed_) dismissed_();
  }

 private:
  void clicked() {
    // presenting_ is cleared as dismissal starts, so a second click before the loop runs does
    // nothing.
    if (presentingViewController()) dismissViewControllerAnimated(true);
  }

  std::function<void()> dismissed_;
};

}  // namespace

std::shared_ptr<InterstitialAd> InterstitialAd::create(std::string adUnitID) {
  // The constructor is private, so make_shared cannot reach it; a shared owner is needed for
  // weak_from_this.
  return std::shared_ptr<InterstitialAd>(new InterstitialAd(std::move(adUnitID)));
}

void InterstitialAd::loadRequest(const AdRequest&) {
  if (requested_) {
    log("ads: an interstitial loads once; make a new one for another request");
    return;
  }
  requested_ = true;
  std::weak_ptr<InterstitialAd> weak = weak_from_this();
  RunLoop::main().post([weak] {
    auto ad = weak.lock();
    if (!ad) return;
    if (std::optional<Error> refused = HouseAds::refusal(HouseAds::Format::Interstitial, ad->adUnitID_)) {
      if (ad->delegate_) ad->delegate_->interstitialDidFailToReceiveAd(ad.get(), *refused);
      return;
    }
    ad->ready_ = true;
    if (ad->delegate_) ad->delegate_->interstitialDidReceiveAd(ad.get());
  });
}

bool InterstitialAd::presentFromRootViewController(ViewController* controller) {
  if (!isReady() || !controller) {
    log("ads: %s",
        !isReady() ? "the interstitial is not ready" : "no view controller to present the interstitial from");
    return false;
  }
  std::weak_ptr<InterstitialAd> weak = weak_from_this();
  auto sheet = std::make_shared<InterstitialViewController>([weak] {
    if (auto ad = weak.lock()) ad->dismissed();
  });
  // A refused presentation leaves used_ unset, so the advertisement stays ready and can be
  // presented again.
  if (!controller->presentViewController(sheet, true)) return false;
  used_ = true;
  showing_ = true;
  return true;
}

void InterstitialAd::dismissed() {
  showing_ = false;
  if (delegate_) delegate_->interstitialDidDismissScreen(this);
}

}  // namespace ioskit
