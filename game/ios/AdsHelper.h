#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ioskit/Geometry.h"
#include "ioskit/ads/BannerViewDelegate.h"
#include "ioskit/ads/InterstitialAdDelegate.h"

namespace ioskit {
class BannerView;
class InterstitialAd;
class View;
class ViewController;
}  // namespace ioskit

namespace pelvarin {

// The game's side of advertising: one banner, and a full-screen advertisement loaded ahead and shown at
// some level ends. Main thread only.
class AdsHelper : public ioskit::BannerViewDelegate, public ioskit::InterstitialAdDelegate {
 public:
  static AdsHelper& sharedInstance();
  ~AdsHelper() override;

  ioskit::ViewController* baseViewController() const { return baseViewController_; }
  void setBaseViewController(ioskit::ViewController* controller) { baseViewController_ = controller; }
  const std::string& admobBannerId() const { return admobBannerId_; }
  void setAdmobBannerId(std::string id) { admobBannerId_ = std::move(id); }
  const std::string& admobInterstitialId() const { return admobInterstitialId_; }
  void setAdmobInterstitialId(std::string id) { admobInterstitialId_ = std::move(id); }
  const std::vector<std::string>& testDevices() const { return testDevices_; }
  void setTestDevices(std::vector<std::string> devices) { testDevices_ = std::move(devices); }
  bool isAdmobBannerActive() const { return isAdmobBannerActive_; }
  void setIsAdmobBannerActive(bool active) { isAdmobBannerActive_ = active; }
  ioskit::BannerView* bannerView() const { return bannerView_.get(); }
  const std::shared_ptr<ioskit::InterstitialAd>& interstitial() const { return interstitial_; }

  // A banner at the origin (points) in the view, loading the banner unit. Without a banner unit it is
  // logged and nothing is shown.
  void showAdmobBannerInView(ioskit::View* view, ioskit::Point origin);
  void reloadAdmobBannerRequest();
  // Loads a full-screen advertisement of the interstitial unit, unless one of that unit is ready already.
  // Without an interstitial unit it is logged and nothing loads.
  void loadAdmobInterstitial();
  // Only a ready advertisement is shown.
  void presentAdmobInterstitialInViewController(ioskit::ViewController* controller);

  void adViewDidReceiveAd(ioskit::BannerView* banner) override;
  void adViewDidFailToReceiveAd(ioskit::BannerView* banner, const ioskit::Error& error) override;
  void interstitialDidDismissScreen(ioskit::InterstitialAd* ad) override;

  // Back to the state of a fresh process (tests): the banner leaves its view.
  void reset();

 private:
  AdsHelper() = default;
  void loadNewInterstitial(const std::string& adUnitId);

  ioskit::ViewController* baseViewController_ = nullptr;
  std::string admobBannerId_;
  std::string admobInterstitialId_;
  std::vector<std::string> testDevices_;
  bool isAdmobBannerActive_ = false;
  std::unique_ptr<ioskit::BannerView> bannerView_;
  std::shared_ptr<ioskit::InterstitialAd> interstitial_;
};

}  // namespace pelvarin
