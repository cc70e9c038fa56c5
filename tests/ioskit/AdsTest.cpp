/*
 * Tests the ad classes against the house-ad backend. Banner and interstitial requests answer their
 * delegate only after the main loop is settled, with an error code that depends on the unit ID,
 * the art bundle and the IOSKIT_ADS setting. RecordingAdDelegate turns each callback it overrides
 * into a string in one shared list, so every test compares the exact order of callbacks. Banners
 * are also checked by compositing the key window into a bitmap and by hit testing, using the root,
 * settle, click and home_ helpers that ServiceFixture provides.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ioskit/Bitmap.h"
#include "ioskit/ads/BannerView.h"
#include "ioskit/ads/BannerViewDelegate.h"
#include "ioskit/ads/HouseAds.h"
#include "ioskit/ads/InterstitialAd.h"
#include "ioskit/ads/InterstitialAdDelegate.h"
#include "ioskit/backend/Overlay.h"
#include "tests/support/Occurrences.h"
#include "tests/support/ServiceFixture.h"

namespace ioskit {
namespace {

// Implements both delegate interfaces so one list shows how banner and interstitial callbacks
// interleave. Failures carry the error's code, as in "banner failed 1".
class RecordingAdDelegate : public BannerViewDelegate, public InterstitialAdDelegate {
 public:
  std::vector<std::string> heard;
  void adViewDidReceiveAd(BannerView*) override { heard.push_back("banner"); }
  void adViewDidFailToReceiveAd(BannerView*, const Error& e) override {
    heard.push_back("banner failed " + std::to_string(e.code));
  }
  void interstitialDidReceiveAd(InterstitialAd*) override { heard.push_back("interstitial"); }
  void interstitialDidFailToReceiveAd(InterstitialAd*, const Error& e) override {
    heard.push_back("interstitial failed " + std::to_string(e.code));
  }
  void interstitialDidDismissScreen(InterstitialAd*) override { heard.push_back("dismissed"); }
};

class AdsTest : public support::ServiceFixture {
 protected:
  RecordingAdDelegate delegate_;
};

TEST_F(AdsTest, BannerRequestsAnswerOnTheMainLoop) {
  // The table expects an empty unit, one with a space and one a character longer than
  // kMaxAdUnitLength to fail with code 1. A bundle without art fails with code 2.
  struct Case {
    std::string unit;
    const char* bundle;  // null: the game's bundle
    std::string heard;
  } cases[] = {
      {"pelvarin-house-banner", nullptr, "banner"},
      {"", nullptr, "banner failed 1"},
      {"has space", nullptr, "banner failed 1"},
      {std::string(HouseAds::kMaxAdUnitLength + 1, 'u'), nullptr, "banner failed 1"},
      {"unit", "empty", "banner failed 2"},  // no art to show
  };
  for (const Case& c : cases) {
    // The optional scoped variable points IOSKIT_BUNDLE at a test bundle only for cases that name
    // one, and restores it when the iteration ends.
    std::optional<support::ScopedEnv> bundle;
    if (c.bundle) bundle.emplace("IOSKIT_BUNDLE", home_.file(c.bundle));
    // Cleared per case because the delegate outlives the loop.
    delegate_.heard.clear();
    BannerView banner(BannerView::kBannerSize, {124, 270});
    banner.setAdUnitID(c.unit);
    banner.setDelegate(&delegate_);
    banner.loadRequest({});
    // Nothing may arrive inside loadRequest; the answer comes only once the main loop runs.
    EXPECT_TRUE(delegate_.heard.empty());
    settle(1);
    // The substr keeps the over-long unit's failure message short.
    EXPECT_EQ(delegate_.heard, std::vector<std::string>{c.heard}) << c.unit.substr(0, 20);
    EXPECT_EQ(banner.hasAd(), c.heard == "banner");
  }
}

TEST_F(AdsTest, BannerGoneBeforeItsAnswerHearsNothing) {
  auto banner = std::make_unique<BannerView>(BannerView::kBannerSize, Point{});
  banner->setAdUnitID("unit");
  banner->setDelegate(&delegate_);
  banner->loadRequest({});
  // Destroying the banner before the loop runs must drop its pending answer, so the delegate hears
  // nothing.
  banner.reset();
  settle(1);
  EXPECT_TRUE(delegate_.heard.empty());
}

TEST_F(AdsTest, HouseBannerShowsAtItsPlaceAndLetsTouchesThrough) {
  BannerView banner(BannerView::kBannerSize, {124, 270});
  banner.setAdUnitID("unit");
  banner.loadRequest({});
  root()->view()->addSubview(&banner);
  settle(1);
  Bitmap screen(1136, 640);
  // The pixel checks double the banner's origin {124,270} to {248,540}. The rim pixel is 8 right
  // of and 50 below that point, and row 530 is ten pixels above the banner's top.
  Overlay::compositeKeyWindow(screen);
  // The art's wooden rim at the banner's corner and nothing above it.
  EXPECT_EQ(screen.pixel(248 + 8, 540 + 50)[3], 255);
  EXPECT_EQ(screen.pixel(248 + 8, 530)[3], 0);
  // The point {200,300} lies 76 by 30 points past the banner's origin, yet hit testing is expected
  // to return the root view rather than the banner.
  EXPECT_EQ(Application::shared()->keyWindow()->hitTest({200, 300}), root()->view());
}

TEST_F(AdsTest, InterstitialLoadsOnceShowsOnceAndAClickDismissesIt) {
  auto ad = InterstitialAd::create("pelvarin-house-interstitial");
  ad->setDelegate(&delegate_);
  EXPECT_FALSE(ad->presentFromRootViewController(root())) << "not loaded";
  ad->loadRequest({});
  ad->loadRequest({});  // ignored
  settle(1);
  ASSERT_TRUE(ad->isReady());
  ASSERT_TRUE(ad->presentFromRootViewController(root()));
  // Presenting consumes the ad, so a second present is refused.
  EXPECT_FALSE(ad->isReady()) << "used";
  EXPECT_FALSE(ad->presentFromRootViewController(root()));
  settle(1);
  ViewController* sheet = root()->presentedViewController();
  ASSERT_NE(sheet, nullptr);
  const auto& art = sheet->view()->layer()->contents();
  ASSERT_TRUE(art);
  EXPECT_EQ(art->width(), 1136) << "the whole screen, in pixels";
  EXPECT_EQ(art->pixel(568, 320)[3], 255);
  // The click at {284,160} is the sheet's centre in points. The sheet leaves at once, but
  // isShowing stays true and the dismiss callback waits until the loop settles.
  click({284, 160});
  EXPECT_EQ(root()->presentedViewController(), nullptr);
  EXPECT_TRUE(ad->isShowing());
  settle(1);
  EXPECT_FALSE(ad->isShowing());
  EXPECT_EQ(delegate_.heard, (std::vector<std::string>{"interstitial", "dismissed"}));

  // An empty unit ID fails with code 1, as it does for banners.
  auto bad = InterstitialAd::create("");
  bad->setDelegate(&delegate_);
  bad->loadRequest({});
  settle(1);
  EXPECT_FALSE(bad->isReady());
  EXPECT_EQ(delegate_.heard.back(), "interstitial failed 1");
}

// With no advertising network, as by default, every request fails on the main loop as an advertising
// library's does without one: the banner shows nothing and lets touches through, no interstitial becomes
// ready, and the log says so once.
TEST_F(AdsTest, WithoutTheHouseArtEveryRequestFailsAndNothingIsShown) {
  // Both the unset variable and "houses" are expected to fail every request with code 3.
  for (const char* setting : {static_cast<const char*>(nullptr), "houses"}) {
    SCOPED_TRACE(setting ? setting : "unset");
    support::ScopedEnv ads("IOSKIT_ADS", setting ? std::optional<std::string>(setting) : std::nullopt);
    // Resets the once-only notice so that each iteration can count exactly one log line.
    HouseAds::forgetNetworkNotice();
    delegate_.heard.clear();
    BannerView banner(BannerView::kBannerSize, {124, 270});
    banner.setAdUnitID("pelvarin-house-banner");
    banner.setDelegate(&delegate_);
    root()->view()->addSubview(&banner);
    auto ad = InterstitialAd::create("pelvarin-house-interstitial");
    ad->setDelegate(&delegate_);
    // Capture spans both loads and the second banner load, so the count covers three failures.
    testing::internal::CaptureStderr();
    banner.loadRequest({});
    ad->loadRequest({});
    EXPECT_TRUE(delegate_.heard.empty()) << "answered on the main loop";
    settle(1);
    // A second request after a failure still answers, but must not log the notice again.
    banner.loadRequest({});
    settle(1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(delegate_.heard,
              (std::vector<std::string>{"banner failed 3", "interstitial failed 3", "banner failed 3"}));
    EXPECT_EQ(support::occurrences(log, "no advertising network"), 1u) << log;
    EXPECT_FALSE(banner.hasAd());
    EXPECT_FALSE(ad->isReady());
    // This capture discards whatever the refused present writes to stderr, keeping it out of the
    // test output.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ad->presentFromRootViewController(root()));
    testing::internal::GetCapturedStderr();
    settle(1);
    EXPECT_EQ(root()->presentedViewController(), nullptr);
    Bitmap screen(1136, 640);
    Overlay::compositeKeyWindow(screen);
    EXPECT_EQ(screen.pixel(248 + 8, 540 + 50)[3], 0) << "nothing where the banner would be";
    EXPECT_EQ(Application::shared()->keyWindow()->hitTest({200, 300}), root()->view());
    // The banner is a stack object added to the root view; removing it before it goes out of scope
    // keeps it out of the view tree in the next iteration.
    banner.removeFromSuperview();
  }
}

}  // namespace
}  // namespace ioskit
