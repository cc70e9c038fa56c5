#include "game/ios/AdsHelper.h"

#include "ioskit/Log.h"
#include "ioskit/View.h"
#include "ioskit/ViewController.h"
#include "ioskit/ads/AdRequest.h"
#include "ioskit/ads/BannerView.h"
#include "ioskit/ads/InterstitialAd.h"

namespace pelvarin {
namespace {

ioskit::AdRequest request(const std::vector<std::string>& testDevices) {
  ioskit::AdRequest r;
  if (!testDevices.empty()) r.testDevices = testDevices;
  return r;
}

}  // namespace

AdsHelper& AdsHelper::sharedInstance() {
  static AdsHelper instance;
  return instance;
}

AdsHelper::~AdsHelper() {
  if (interstitial_) interstitial_->setDelegate(nullptr);
}

void AdsHelper::reset() {
  bannerView_.reset();
  if (interstitial_) interstitial_->setDelegate(nullptr);
  interstitial_.reset();
  baseViewController_ = nullptr;
  admobBannerId_.clear();
  admobInterstitialId_.clear();
  testDevices_.clear();
  isAdmobBannerActive_ = false;
}

void AdsHelper::showAdmobBannerInView(ioskit::View* view, ioskit::Point origin) {
  if (admobBannerId_.empty()) {
    // A request without a unit would only fail: nothing is loaded.
    ioskit::log("%s", "Admob Banner Id has not been set");
    return;
  }
  // A banner shown again replaces the one before, which leaves its view.
  bannerView_ = std::make_unique<ioskit::BannerView>(ioskit::BannerView::kBannerSize, origin);
  bannerView_->setAdUnitID(admobBannerId_);
  bannerView_->setRootViewController(baseViewController_);
  bannerView_->setDelegate(this);
  bannerView_->loadRequest(request(testDevices_));
  if (view) view->addSubview(bannerView_.get());
}

void AdsHelper::reloadAdmobBannerRequest() {
  if (bannerView_) bannerView_->loadRequest(request(testDevices_));
}

void AdsHelper::adViewDidReceiveAd(ioskit::BannerView*) {
  isAdmobBannerActive_ = true;
}

void AdsHelper::adViewDidFailToReceiveAd(ioskit::BannerView*, const ioskit::Error&) {
  isAdmobBannerActive_ = false;
}

void AdsHelper::loadNewInterstitial(const std::string& adUnitId) {
  if (interstitial_) interstitial_->setDelegate(nullptr);
  interstitial_ = ioskit::InterstitialAd::create(adUnitId);
  interstitial_->setDelegate(this);
  interstitial_->loadRequest(request(testDevices_));
}

void AdsHelper::loadAdmobInterstitial() {
  if (admobInterstitialId_.empty()) {
    ioskit::log("%s", "Admob Interstitial Id has not been set");
    return;
  }
  // Every level asks for one; a ready advertisement of the same unit is kept for the next level end.
  if (interstitial_ && interstitial_->isReady() && interstitial_->adUnitID() == admobInterstitialId_) return;
  loadNewInterstitial(admobInterstitialId_);
}

void AdsHelper::presentAdmobInterstitialInViewController(ioskit::ViewController* controller) {
  if (interstitial_ && interstitial_->isReady()) interstitial_->presentFromRootViewController(controller);
}

void AdsHelper::interstitialDidDismissScreen(ioskit::InterstitialAd* ad) {
  // The next one of the same unit loads now, so that it is ready by a later level end.
  if (ad) loadNewInterstitial(ad->adUnitID());
}

}  // namespace pelvarin
