/*
 * Lets portable game code use platform services with plain strings and numbers. Each call sets up
 * a shared helper (ads, leaderboard or sharing) and then triggers it. Before each use, the
 * helper's base view controller is set from the key window's first subview. Ad unit and link
 * settings are read from the user defaults.
 */
#include "game/ios/NativeBridge.h"

#include <optional>

#include "game/ios/AdsHelper.h"
#include "game/ios/GameCenterHelper.h"
#include "game/ios/SharingHelper.h"
#include "ioskit/Application.h"
#include "ioskit/Log.h"
#include "ioskit/Screen.h"
#include "ioskit/View.h"
#include "ioskit/ViewController.h"
#include "ioskit/Window.h"
#include "ioskit/foundation/URL.h"
#include "ioskit/foundation/UserDefaults.h"

namespace pelvarin::NativeBridge {
namespace {

// The controller of the key window's first view: the game's root view controller, however the window got it.
ioskit::ViewController* rootViewController() {
  ioskit::Application* app = ioskit::Application::shared();
  ioskit::Window* window = app ? app->keyWindow() : nullptr;
  // With no app, no key window or an empty window, the result is null; every caller passes that on
  // without checking.
  if (!window || window->subviews().empty()) return nullptr;
  return window->subviews().front()->viewController();
}

}  // namespace

void openUrl(const std::string& url) {
  std::optional<ioskit::URL> parsed = ioskit::URL::withString(url);
  ioskit::Application* app = ioskit::Application::shared();
  // The URL is checked before the app, so a malformed URL is logged even when no app exists.
  if (!parsed) {
    ioskit::log("NativeBridge: refusing to open a malformed URL");
    return;
  }
  if (app) app->openURL(parsed->absoluteString());
}

void showBanner(const std::string& adUnitId, int position) {
  ioskit::Point origin{0, 0};
  // Any position other than 1 is placed at the bottom centre. On a 375 by 667 screen, the origin
  // is ((375 - 320) / 2, 667 - 50) = (27.5, 617).
  if (position != 1) {
    const ioskit::Size screen = ioskit::Screen::main().bounds().size;
    origin = {(screen.width - 320) / 2, screen.height - 50};
  }
  AdsHelper& ads = AdsHelper::sharedInstance();
  ads.setAdmobBannerId(adUnitId);
  ioskit::ViewController* root = rootViewController();
  // Set on every call, so the banner always hangs from the current root controller.
  ads.setBaseViewController(root);
  ads.showAdmobBannerInView(root ? root->view() : nullptr, origin);
}

void loadInterstitial(const std::string& adUnitId) {
  AdsHelper& ads = AdsHelper::sharedInstance();
  // The unit is set before the load, so a ready ad is reused only if it belongs to this same unit.
  ads.setAdmobInterstitialId(adUnitId);
  ads.loadAdmobInterstitial();
}

void showInterstitial() {
  AdsHelper::sharedInstance().presentAdmobInterstitialInViewController(rootViewController());
}

void shareFacebook(const std::string& text, const std::string& link) {
  SharingHelper& sharing = SharingHelper::sharedInstance();
  sharing.setBaseViewController(rootViewController());
  sharing.setLink(link);
  sharing.setText(text);
  sharing.shareFacebook();
}

void loginGameCenter() {
  GameCenterHelper& gameCenter = GameCenterHelper::sharedInstance();
  gameCenter.setBaseViewController(rootViewController());
  gameCenter.authenticateLocalPlayer();
}

void showLeaderboard() {
  GameCenterHelper::sharedInstance().showDefaultLeaderboard();
}

void submitScore(int score) {
  // Widened to 64 bits because the leaderboard helper stores and reports 64-bit scores.
  GameCenterHelper::sharedInstance().submitScoreToDefaultLeaderboard(static_cast<int64_t>(score));
}

std::string bannerAdUnitId() {
  return ioskit::UserDefaults::standardUserDefaults().stringForKey(kBannerAdUnitKey);
}

std::string interstitialAdUnitId() {
  return ioskit::UserDefaults::standardUserDefaults().stringForKey(kInterstitialAdUnitKey);
}

std::string storePageLink() {
  return ioskit::UserDefaults::standardUserDefaults().stringForKey(kStorePageLinkKey);
}

}  // namespace pelvarin::NativeBridge
