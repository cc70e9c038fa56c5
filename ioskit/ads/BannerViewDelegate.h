#pragma once

namespace ioskit {

class BannerView;
struct Error;

// Told on the main loop whether a banner's request brought an advertisement.
class BannerViewDelegate {
 public:
  virtual ~BannerViewDelegate() = default;
  virtual void adViewDidReceiveAd(BannerView* banner) = 0;
  virtual void adViewDidFailToReceiveAd(BannerView* banner, const Error& error) = 0;
};

}  // namespace ioskit
