/*
 * Tests the NativeBridge entry points on the headless backend. Each bridge call goes to one of
 * three shared helpers, for leaderboards, sharing and ads, and from them to stub services. The
 * tests then read back what those services record: opened URLs, sent posts, presented view
 * controllers, the leaderboard store and the lines written to stderr. Much of that work finishes
 * only when the main loop runs, so calls are followed by settle passes before anything is checked.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/SoundSetting.h"
#include "game/ios/AdsHelper.h"
#include "game/ios/GameCenterHelper.h"
#include "game/ios/NativeBridge.h"
#include "game/ios/SharingHelper.h"
#include "ioskit/Headless.h"
#include "ioskit/ads/BannerView.h"
#include "ioskit/ads/InterstitialAd.h"
#include "ioskit/foundation/PropertyListSerialization.h"
#include "ioskit/foundation/StandardDirectories.h"
#include "ioskit/foundation/UserDefaults.h"
#include "ioskit/games/GameCenterViewController.h"
#include "ioskit/games/LeaderboardStore.h"
#include "ioskit/games/LocalPlayer.h"
#include "ioskit/social/ComposeViewController.h"
#include "mirelo/platform/UserSettings.h"
#include "tests/support/ServiceFixture.h"

namespace pelvarin {
namespace {

using ioskit::Application;
using ioskit::LeaderboardStore;

// The fixture adds helper resets around the service fixture, plus a place where failure blocks can
// record the service names they receive.
class NativeBridgeTest : public support::ServiceFixture {
 protected:
  // Helpers are reset after the base setup, so each test starts with helpers that hold nothing
  // from before.
  void SetUp() override {
    ServiceFixture::SetUp();
    resetHelpers();
  }
  // Teardown runs in the reverse order of setup: the helpers are cleared first, then the services
  // under them are torn down.
  void TearDown() override {
    resetHelpers();
    ServiceFixture::TearDown();
  }
  // The three helpers are process-wide singletons. Without this reset, a banner, an interstitial,
  // a pending score or a failure block from one test would carry into the next.
  static void resetHelpers() {
    GameCenterHelper::sharedInstance().reset();
    SharingHelper::sharedInstance().reset();
    AdsHelper::sharedInstance().reset();
  }
  // Runs the call and the main loop after it; returns what was logged meanwhile.
  std::string logged(const std::function<void()>& call, int passes = 3) {
    ::testing::internal::CaptureStderr();
    // The call runs inside the stderr capture, and the main-loop passes after it do too. Output
    // from work the call defers therefore lands in the returned text. Three passes are the
    // default.
    call();
    settle(passes);
    return ::testing::internal::GetCapturedStderr();
  }
  // Returns the stored values for the "pelvarin.money" board, in the order the store keeps them.
  // This shows what the score submissions actually reached.
  static std::vector<int64_t> leaderboard() {
    std::vector<int64_t> values;
    for (const auto& e : LeaderboardStore::standard().bestScores("pelvarin.money")) values.push_back(e.value);
    return values;
  }
  // Filled by the failure blocks the tests install. Each case or loop step clears it before use.
  std::vector<std::string> failures_;
};

// A table of bridge calls. Each call has an optional sharing setting, an optional log line it must
// write, and a check run after the main loop has settled.
TEST_F(NativeBridgeTest, EachCallReachesItsHelperAndService) {
  struct Case {
    const char* name;
    const char* share;  // IOSKIT_SHARE for the case, or null
    std::function<void()> call;
    const char* log;  // a line the call logs, or null
    std::function<void()> check;
  } cases[] = {
      {"store page", nullptr, [] { NativeBridge::openUrl(NativeBridge::storePageLink()); },
       "Application: https://store.pelvarin.example/ is not handed to the desktop (IOSKIT_OPEN_URLS=1 opens "
       "URLs with xdg-open)",
       [] {
         // The URL is recorded as opened, even though the logged line says the headless
         // application does not pass it on.
         EXPECT_EQ(Application::shared()->openedURLs(),
                   std::vector<std::string>{"https://store.pelvarin.example/"});
       }},
      {"malformed URL", nullptr, [] { NativeBridge::openUrl("https://a b"); },
       "NativeBridge: refusing to open a malformed URL",
       [] { EXPECT_TRUE(Application::shared()->openedURLs().empty()); }},
      {"option-like URL", nullptr, [] { NativeBridge::openUrl("--help:x"); },
       "NativeBridge: refusing to open a malformed URL",
       [] { EXPECT_TRUE(Application::shared()->openedURLs().empty()); }},
      {"banner at the bottom centre", nullptr,
       [] { NativeBridge::showBanner(NativeBridge::bannerAdUnitId(), 2); }, nullptr,
       [this] {
         const ioskit::BannerView* banner = AdsHelper::sharedInstance().bannerView();
         ASSERT_NE(banner, nullptr);
         EXPECT_EQ(banner->frame(), (ioskit::Rect{{124, 270}, {320, 50}}));
         EXPECT_EQ(banner->superview(), root()->view());
         EXPECT_TRUE(banner->hasAd());
         EXPECT_TRUE(AdsHelper::sharedInstance().isAdmobBannerActive());
       }},
      {"banner at the top left", nullptr, [] { NativeBridge::showBanner("unit", 1); }, nullptr,
       [] {
         // Position 1 puts the banner's origin at the root view's corner.
         EXPECT_EQ(AdsHelper::sharedInstance().bannerView()->frame().origin, (ioskit::Point{0, 0}));
       }},
      {"banner without a unit", nullptr, [] { NativeBridge::showBanner("", 2); },
       "Admob Banner Id has not been set",
       [] { EXPECT_EQ(AdsHelper::sharedInstance().bannerView(), nullptr) << "nothing loads"; }},
      {"interstitial without a unit", nullptr, [] { NativeBridge::loadInterstitial(""); },
       "Admob Interstitial Id has not been set",
       [] { EXPECT_EQ(AdsHelper::sharedInstance().interstitial(), nullptr) << "nothing loads"; }},
      {"interstitial", nullptr, [] { NativeBridge::loadInterstitial(NativeBridge::interstitialAdUnitId()); },
       nullptr,
       [] {
         ASSERT_NE(AdsHelper::sharedInstance().interstitial(), nullptr);
         EXPECT_EQ(AdsHelper::sharedInstance().interstitial()->adUnitID(), "pelvarin-house-interstitial");
         EXPECT_TRUE(AdsHelper::sharedInstance().interstitial()->isReady());
       }},
      {"share with no service", nullptr, [] { NativeBridge::shareFacebook("Look!", "https://x.example/"); },
       "Cannot Share Facebook",
       [this] {
         EXPECT_EQ(failures_, std::vector<std::string>{"Facebook"});
         EXPECT_TRUE(ioskit::ComposeViewController::sentPosts().empty());
       }},
      {"share with no service: what was not posted", nullptr,
       [] { NativeBridge::shareFacebook("Look!", "https://x.example/"); },
       "share: not posted to social (the service is off; IOSKIT_SHARE=social switches it on): \"Look!\" with "
       "https://x.example/",
       [] { EXPECT_TRUE(ioskit::ComposeViewController::sentPosts().empty()); }},
      {"share", "social", [] { NativeBridge::shareFacebook("Look!", "https://x.example/"); }, nullptr,
       [this] {
         EXPECT_TRUE(failures_.empty());
         ASSERT_EQ(ioskit::ComposeViewController::sentPosts().size(), 1u);
         EXPECT_EQ(ioskit::ComposeViewController::sentPosts()[0].text, "Look!");
         EXPECT_EQ(ioskit::ComposeViewController::sentPosts()[0].urls,
                   std::vector<std::string>{"https://x.example/"});
         EXPECT_EQ(root()->presentedViewController(), nullptr) << "the sheet went away";
       }},
      {"login", nullptr, [] { NativeBridge::loginGameCenter(); },
       "Default Leaderboard identifier: pelvarin.money",
       [] {
         EXPECT_EQ(GameCenterHelper::sharedInstance().defaultLeaderboardIdentifier(), "pelvarin.money");
       }},
      {"leaderboard", nullptr,
       [] {
         NativeBridge::loginGameCenter();
         NativeBridge::showLeaderboard();
       },
       nullptr,
       [this] {
         auto* sheet = dynamic_cast<ioskit::GameCenterViewController*>(root()->presentedViewController());
         ASSERT_NE(sheet, nullptr);
         EXPECT_EQ(sheet->gameCenterDelegate(), &GameCenterHelper::sharedInstance());
         EXPECT_EQ(sheet->viewState(), ioskit::GameCenterViewController::kViewStateLeaderboards);
         click({10, 10});
         EXPECT_EQ(root()->presentedViewController(), nullptr) << "the helper dismissed it";
       }},
      {"score", nullptr,
       [] {
         NativeBridge::loginGameCenter();
         ioskit::Headless::step(3);
         NativeBridge::submitScore(1234);
       },
       nullptr, [] { EXPECT_EQ(leaderboard(), std::vector<int64_t>{1234}); }},
  };
  // Each case runs torn down and set up again, as if it were its own test. On the first pass this
  // also undoes the fixture's own setup, which is harmless.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    failures_.clear();
    // The block is installed after the reset, because the reset would otherwise drop it.
    SharingHelper::sharedInstance().setFailureBlock([this](const std::string& s) { failures_.push_back(s); });
    // A null share leaves IOSKIT_SHARE unset for this case, so the sharing services are off. The
    // variable is restored when the iteration ends.
    support::ScopedEnv share("IOSKIT_SHARE", c.share ? std::optional<std::string>(c.share) : std::nullopt);
    const std::string log = logged(c.call);
    // Appending the newline means the expected text must end a logged line. A line that only
    // begins with it does not match.
    if (c.log) EXPECT_NE(log.find(std::string(c.log) + "\n"), std::string::npos) << log;
    c.check();
  }
}

// Closing the window ends the application with nothing lost: the sound switch set in the last frame and a
// score reported in it are both in their files when the application has ended, as the next launch reads them.
TEST_F(NativeBridgeTest, ClosingTheWindowWritesTheSettingsAndTheScoreBeforeTheEnd) {
  // The login settles first, so the score submitted below goes straight to the leaderboard rather
  // than waiting.
  NativeBridge::loginGameCenter();
  settle();
  // The value is only set in memory, so finding it in the file later shows that ending the
  // application wrote it.
  mirelo::UserSettings::getInstance()->setIntegerForKey(kSoundSettingKey, kSoundOff);  // not flushed
  NativeBridge::submitScore(1234);
  ioskit::Headless::close();
  // The window is already closed, so the run loop returns without running a frame.
  Application::shared()->run();  // returns at once: the window was closed
  Application::shutdown();
  EXPECT_EQ(Application::shared(), nullptr);

  // The preferences file is read directly from disk, the way the next launch would read it, rather
  // than through the in-memory defaults.
  std::optional<ioskit::PlistValue> settings = ioskit::PropertyListSerialization::readFile(
      ioskit::StandardDirectories::preferencesDirectory() + "/" + ioskit::UserDefaults::kFileName);
  ASSERT_TRUE(settings);
  const ioskit::PlistValue* sound = settings->find(kSoundSettingKey);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->asInteger(), kSoundOff);
  EXPECT_EQ(leaderboard(), std::vector<int64_t>{1234});
}

TEST_F(NativeBridgeTest, ScoreReportedBeforeTheLoginFinishesIsKeptAndSubmittedOnceTheLeaderboardIsKnown) {
  // With no leaderboard known yet, the score is held as pending instead of being submitted.
  NativeBridge::submitScore(100);  // before any login
  NativeBridge::loginGameCenter();
  // A single score is pending at a time, so 250 overwrites 100. The 100 never reaches the store.
  NativeBridge::submitScore(250);  // the login is on its way: the later score replaces the earlier
  EXPECT_EQ(GameCenterHelper::sharedInstance().pendingScore(), 250);
  settle(3);
  // Once the login resolves the leaderboard, the pending score is submitted and cleared. Only 250
  // appears afterwards.
  EXPECT_EQ(GameCenterHelper::sharedInstance().pendingScore(), std::nullopt);
  EXPECT_EQ(leaderboard(), std::vector<int64_t>{250});
  NativeBridge::submitScore(-40);  // negative money is a score too
  settle(1);
  // Scores are appended in the order they were reported, so the negative one follows 250.
  EXPECT_EQ(leaderboard(), (std::vector<int64_t>{250, -40}));
}

TEST_F(NativeBridgeTest, WithoutADefaultLeaderboardTheScoreWaitsAndTheErrorIsLogged) {
  // An empty default-leaderboard entry leaves the login with no board to submit to.
  ioskit::UserDefaults::standardUserDefaults().setObject(ioskit::LocalPlayer::kDefaultLeaderboardKey,
                                                         ioskit::PlistValue::string(""));
  NativeBridge::submitScore(77);
  const std::string log = logged([] { NativeBridge::loginGameCenter(); });
  EXPECT_NE(log.find("No default leaderboard is set up for this application.\n"), std::string::npos) << log;
  // The login failed to find a board, so the score stays pending and nothing reaches the store.
  EXPECT_EQ(GameCenterHelper::sharedInstance().pendingScore(), 77);
  EXPECT_TRUE(leaderboard().empty());
}

TEST_F(NativeBridgeTest, LoginWithoutABaseControllerIsLoggedAndGoesOn) {
  // The helper is called directly, with no base view controller given. The missing controller is
  // logged, and the login still goes on to report the default board.
  const std::string log = logged([] { GameCenterHelper::sharedInstance().authenticateLocalPlayer(); });
  EXPECT_NE(log.find("Game Center Base View Controller has not been set.\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Default Leaderboard identifier: pelvarin.money\n"), std::string::npos) << log;
}

TEST_F(NativeBridgeTest, UnavailableSharingServicesLogAndCallTheHelpersOwnCopyOfTheFailureBlock) {
  SharingHelper& sharing = SharingHelper::sharedInstance();
  {
    // The caller's block goes away; the helper keeps its own copy.
    std::vector<std::string>* failures = &failures_;
    SharingHelper::FailureBlock block = [failures](const std::string& s) { failures->push_back(s); };
    sharing.setFailureBlock(block);
  }
  sharing.setText("Gold!");
  sharing.setMessageBody("dig");
  struct Case {
    std::function<void()> share;
    std::vector<std::string> log;  // the lines, without the application's name
    const char* service;
  } cases[] = {
      {[&] { sharing.shareFacebook(); },
       {"Cannot Share Facebook",
        "share: not posted to social (the service is off; IOSKIT_SHARE=social switches it on): \"Gold!\""},
       "Facebook"},
      {[&] { sharing.shareTwitter(); },
       {"Cannot Share Twitter",
        "share: not posted to microblog (the service is off; IOSKIT_SHARE=microblog switches it on): "
        "\"Gold!\""},
       "Twitter"},
      {[&] { sharing.shareMessage(); },
       {"Cannot Share Message.",
        "share: message not sent (the service is off; IOSKIT_SHARE=message switches it on): \"dig\""},
       "Message"},
      // The helper says nothing; the desktop's fallback says what it did not open.
      {[&] { sharing.shareEmail(); },
       {"Application: mailto: is not handed to the desktop (IOSKIT_OPEN_URLS=1 opens URLs with xdg-open)"},
       "Email"},
  };
  for (const Case& c : cases) {
    failures_.clear();
    const std::string log = logged(c.share);
    std::vector<std::string> lines;
    // Splits the capture into lines. A trailing newline ends the loop at the end of the text, so
    // no empty last line is added.
    for (size_t start = 0; start < log.size();) {
      const size_t end = log.find('\n', start);
      const std::string line = log.substr(start, end - start);
      // Drops everything up to the first ": ", which is the application's name prefix, so only the
      // message part is compared.
      lines.push_back(line.substr(line.find(": ") + 2));
      start = end == std::string::npos ? log.size() : end + 1;
    }
    // Whole-list equality, so a case that logs any extra line fails.
    EXPECT_EQ(lines, c.log);
    EXPECT_EQ(failures_, std::vector<std::string>{c.service});
  }
  // Of the four services, only mail falls back to the desktop, so "mailto:" is the only URL
  // recorded across all the cases.
  EXPECT_EQ(Application::shared()->openedURLs(), std::vector<std::string>{"mailto:"})
      << "mail falls back to the desktop";
  sharing.setFailureBlock(nullptr);
  // With the block cleared, the failure is still logged; only the callback is skipped.
  EXPECT_EQ(logged([&] { sharing.shareTwitter(); }).empty(), false) << "no block: logged all the same";
}

TEST_F(NativeBridgeTest, AvailableMailAndMessageGoOutAndTheirSheetsAreDismissed) {
  // Turns on both the message and mail services for this test only.
  support::ScopedEnv share("IOSKIT_SHARE", "message,mail");
  SharingHelper& sharing = SharingHelper::sharedInstance();
  sharing.setBaseViewController(root());
  sharing.setSubject("Gold");
  sharing.setToRecipients({"a@b.example"});
  sharing.setMessageBody("dig");
  sharing.shareEmail();
  settle(2);
  sharing.shareMessage();
  settle(2);
  // The "@" in the recipient is percent-encoded as %40 in the mail URL. The message goes out as an
  // sms: URL carrying only its body.
  EXPECT_EQ(Application::shared()->openedURLs(),
            (std::vector<std::string>{"mailto:a%40b.example?subject=Gold&body=dig", "sms:?body=dig"}));
  // Both compose sheets were dismissed once they had sent.
  EXPECT_EQ(root()->presentedViewController(), nullptr);
}

TEST_F(NativeBridgeTest, ReadyInterstitialIsKeptShownOnlyWhenReadyAndReloadedAfterDismissal) {
  // With nothing loaded, the call presents nothing; it is not an error.
  NativeBridge::showInterstitial();  // nothing loaded: nothing shown
  EXPECT_EQ(root()->presentedViewController(), nullptr);
  NativeBridge::loadInterstitial("unit");
  // An interstitial still loading is not ready, so it is not shown.
  NativeBridge::showInterstitial();  // still loading
  EXPECT_EQ(root()->presentedViewController(), nullptr);
  settle(1);
  auto ready = AdsHelper::sharedInstance().interstitial();
  ASSERT_TRUE(ready && ready->isReady());
  // Asking for the same unit while one is ready keeps the existing object instead of loading
  // again.
  NativeBridge::loadInterstitial("unit");  // the next level asks again
  EXPECT_EQ(AdsHelper::sharedInstance().interstitial(), ready) << "a ready one is kept";
  // A different unit ID throws away the ready one and starts a new load.
  NativeBridge::loadInterstitial("other");
  EXPECT_NE(AdsHelper::sharedInstance().interstitial(), ready) << "another unit loads anew";
  settle(1);
  ready = AdsHelper::sharedInstance().interstitial();

  NativeBridge::showInterstitial();
  ASSERT_NE(root()->presentedViewController(), nullptr);
  settle(1);
  // The click dismisses the presented ad.
  click({100, 100});
  settle(1);
  EXPECT_EQ(root()->presentedViewController(), nullptr);
  auto next = AdsHelper::sharedInstance().interstitial();
  // Dismissal starts a fresh load with the last unit ID requested, "other", so the next level has
  // one to show.
  ASSERT_NE(next, ready) << "a new one after the dismissal";
  EXPECT_EQ(next->adUnitID(), "other");
  settle(1);
  EXPECT_TRUE(next->isReady());
}

}  // namespace
}  // namespace pelvarin
