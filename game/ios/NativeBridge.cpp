#include "game/ios/NativeBridge.h"

// The platform helpers behind the bridge (leaderboard, sharing, advertisements) are not part of the game
// yet. Until they are, the game's calls end here and change nothing, so the screens can make them already.
namespace pelvarin::NativeBridge {

void openUrl(const std::string&) {}
void showBanner(const std::string&, int) {}
void loadInterstitial(const std::string&) {}
void showInterstitial() {}
void shareFacebook(const std::string&, const std::string&) {}
void loginGameCenter() {}
void showLeaderboard() {}
void submitScore(int) {}

std::string interstitialAdUnitId() {
  return {};
}

std::string storePageLink() {
  return {};
}

}  // namespace pelvarin::NativeBridge
