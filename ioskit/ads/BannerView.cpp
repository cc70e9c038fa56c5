/*
 * Answers banner requests on the main loop. A shared cell holds this banner's pointer and the
 * destructor nulls it, so a posted answer can tell whether its banner still exists.
 */
#include "ioskit/ads/BannerView.h"

#include "ioskit/Bitmap.h"
#include "ioskit/RunLoop.h"
#include "ioskit/ads/BannerViewDelegate.h"
#include "ioskit/ads/HouseAds.h"

namespace ioskit {

BannerView::BannerView(Size adSize, Point origin)
    : View(Rect{origin, adSize}), self_(std::make_shared<BannerView*>(this)) {
  setUserInteractionEnabled(false);
}

BannerView::~BannerView() {
  *self_ = nullptr;
}

void BannerView::loadRequest(const AdRequest&) {
  ++requests_;
  // With two requests before the loop runs, requests_ is 2: the first answer carries 1 and is
  // dropped, and only the second is served.
  const unsigned request = requests_;
  std::weak_ptr<BannerView*> weak = self_;
  RunLoop::main().post([weak, request] {
    auto alive = weak.lock();
    BannerView* banner = alive ? *alive : nullptr;
    // Only the latest request of a banner that still exists is answered.
    if (!banner || request != banner->requests_) return;
    if (std::optional<Error> refused = HouseAds::refusal(HouseAds::Format::Banner, banner->adUnitID_)) {
      if (banner->delegate_) banner->delegate_->adViewDidFailToReceiveAd(banner, *refused);
      return;
    }
    banner->layer()->setContents(HouseAds::art(HouseAds::Format::Banner));
    if (banner->delegate_) banner->delegate_->adViewDidReceiveAd(banner);
  });
}

}  // namespace ioskit
