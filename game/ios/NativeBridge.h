#pragma once

#include <string>

// The calls through which the game's portable code reaches the platform's services: the leaderboard,
// sharing, the store page and advertisements. Each hands over to one of the platform helpers on the main
// thread.
namespace pelvarin::NativeBridge {

// Opens a URL (the store page) on the desktop. A malformed URL is refused with a log line.
void openUrl(const std::string& url);
// Shows the banner: at the top left for position 1, else at the bottom centre of the screen.
void showBanner(const std::string& adUnitId, int position);
void loadInterstitial(const std::string& adUnitId);
// Shows the full-screen advertisement when one is ready.
void showInterstitial();
void shareFacebook(const std::string& text, const std::string& link);
void loginGameCenter();
void showLeaderboard();
void submitScore(int score);

// The identifiers and links the game hands to the calls above: settings (the user defaults, with the values
// the bundle ships as their defaults), never literals in the game's code.
std::string bannerAdUnitId();
std::string interstitialAdUnitId();
std::string storePageLink();

inline constexpr const char* kBannerAdUnitKey = "AdBannerUnitId";
inline constexpr const char* kInterstitialAdUnitKey = "AdInterstitialUnitId";
inline constexpr const char* kStorePageLinkKey = "StorePageLink";

}  // namespace pelvarin::NativeBridge
