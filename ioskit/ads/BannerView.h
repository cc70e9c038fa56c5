#pragma once

#include <memory>
#include <string>

#include "ioskit/View.h"
#include "ioskit/ads/AdRequest.h"

namespace ioskit {

class BannerViewDelegate;
class ViewController;

// A banner advertisement: a view of the ad size that shows the advertisement its last request brought. A
// request is answered on the main loop: the delegate hears why there is none (HouseAds::refusal; without an
// advertising network, always), or, with the house art switched on, the banner shows the house banner and
// its delegate hears that it received an ad. The house banner leads nowhere, so the banner lets touches
// through to what is under it; without an ad it shows nothing.
class BannerView : public View {
 public:
  static constexpr Size kBannerSize{320, 50};

  BannerView(Size adSize, Point origin);
  ~BannerView() override;

  const std::string& adUnitID() const { return adUnitID_; }
  void setAdUnitID(std::string adUnitID) { adUnitID_ = std::move(adUnitID); }
  ViewController* rootViewController() const { return rootViewController_; }
  void setRootViewController(ViewController* controller) { rootViewController_ = controller; }
  BannerViewDelegate* delegate() const { return delegate_; }
  // Not owned; it must outlive the banner or be cleared.
  void setDelegate(BannerViewDelegate* delegate) { delegate_ = delegate; }

  void loadRequest(const AdRequest& request);
  bool hasAd() const { return layer()->contents() != nullptr; }
  unsigned requestCount() const { return requests_; }

 private:
  std::string adUnitID_;
  ViewController* rootViewController_ = nullptr;
  BannerViewDelegate* delegate_ = nullptr;
  unsigned requests_ = 0;
  // Answers on their way to the main loop check it, so that none reaches a banner that is gone.
  std::shared_ptr<BannerView*> self_;
};

}  // namespace ioskit
