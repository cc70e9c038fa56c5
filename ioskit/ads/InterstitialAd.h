#pragma once

#include <memory>
#include <string>

#include "ioskit/ads/AdRequest.h"

namespace ioskit {

class InterstitialAdDelegate;
class ViewController;

// A full-screen advertisement for one ad unit, good for one showing. It loads once (on the main loop: a
// failure and its reason, HouseAds::refusal, or the house interstitial), is ready when loaded, and is
// presented once from a view controller: the art covers the screen until the player clicks it, and then the
// delegate hears that it was dismissed. A used advertisement is not ready again; showing another takes a new
// one.
class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
 public:
  static std::shared_ptr<InterstitialAd> create(std::string adUnitID);

  const std::string& adUnitID() const { return adUnitID_; }
  InterstitialAdDelegate* delegate() const { return delegate_; }
  // Not owned; it must outlive the advertisement or be cleared.
  void setDelegate(InterstitialAdDelegate* delegate) { delegate_ = delegate; }

  // The first request loads; later ones are ignored (logged), as the advertisement is loaded once.
  void loadRequest(const AdRequest& request);
  bool isReady() const { return ready_ && !used_; }
  bool hasBeenUsed() const { return used_; }
  bool isShowing() const { return showing_; }

  // Covers the controller's window with the advertisement. False (logged) when it is not ready or the
  // controller cannot present.
  bool presentFromRootViewController(ViewController* controller);

 private:
  explicit InterstitialAd(std::string adUnitID) : adUnitID_(std::move(adUnitID)) {}
  void dismissed();

  std::string adUnitID_;
  InterstitialAdDelegate* delegate_ = nullptr;
  bool requested_ = false;
  bool ready_ = false;
  bool used_ = false;
  bool showing_ = false;
};

}  // namespace ioskit
