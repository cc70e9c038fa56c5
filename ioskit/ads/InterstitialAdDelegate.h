#pragma once

namespace ioskit {

class InterstitialAd;
struct Error;

// Told on the main loop about a full-screen advertisement: loaded, not loaded (and why), and dismissed by the
// player.
class InterstitialAdDelegate {
 public:
  virtual ~InterstitialAdDelegate() = default;
  virtual void interstitialDidReceiveAd(InterstitialAd* ad) {}
  virtual void interstitialDidFailToReceiveAd(InterstitialAd* ad, const Error& error) {}
  virtual void interstitialDidDismissScreen(InterstitialAd* ad) {}
};

}  // namespace ioskit
