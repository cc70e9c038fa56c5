#pragma once

#include <string>

// The calls through which the game's portable code reaches the platform's services: the leaderboard,
// sharing, the store page and advertisements.
namespace pelvarin::NativeBridge {

void openUrl(const std::string& url);
void showBanner(const std::string& adUnitId, int position);
void loadInterstitial(const std::string& adUnitId);
void showInterstitial();
void shareFacebook(const std::string& text, const std::string& link);
void loginGameCenter();
void showLeaderboard();
void submitScore(int score);

// The interstitial's ad unit and the store page's link: settings rather than literals in the game's code.
std::string interstitialAdUnitId();
std::string storePageLink();

}  // namespace pelvarin::NativeBridge
