// What a level's end asks of the platform: a game over reports the money to the leaderboard, and one level
// end in four shows the full-screen advertisement, when one is ready, which loads again once it is dismissed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "game/GameLayer.h"
#include "game/Singleton.h"
#include "game/ios/AdsHelper.h"
#include "game/ios/GameCenterHelper.h"
#include "game/ios/NativeBridge.h"
#include "ioskit/Application.h"
#include "ioskit/Headless.h"
#include "ioskit/ViewController.h"
#include "ioskit/Window.h"
#include "ioskit/ads/InterstitialAd.h"
#include "ioskit/foundation/UserDefaults.h"
#include "ioskit/games/LeaderboardStore.h"
#include "ioskit/games/LocalPlayer.h"
#include "tests/game/PlayTestSupport.h"
#include "tests/support/ScopedEnv.h"

namespace pelvarin::test {
namespace {

class LevelEndServicesTest : public PlayScreenSuite {
 protected:
  static void SetUpTestSuite() { startSuite({}); }
  void SetUp() override {
    PlayScreenSuite::SetUp();
    data_.emplace("XDG_DATA_HOME", home_.file("data"));
    config_.emplace("XDG_CONFIG_HOME", home_.file("config"));
    ioskit::UserDefaults::resetStandardUserDefaults();
    ioskit::LocalPlayer::localPlayer().signOut();
    GameCenterHelper::sharedInstance().reset();
    AdsHelper::sharedInstance().reset();
  }
  void TearDown() override {
    if (ioskit::ViewController* root = rootController()) root->dismissViewControllerAnimated(false);
    game_->step(1);
    GameCenterHelper::sharedInstance().reset();
    AdsHelper::sharedInstance().reset();
    ioskit::LocalPlayer::localPlayer().signOut();
    ioskit::UserDefaults::resetStandardUserDefaults();
    PlayScreenSuite::TearDown();
  }
  static ioskit::ViewController* rootController() {
    ioskit::Window* window = ioskit::Application::shared()->keyWindow();
    return window ? window->rootViewController() : nullptr;
  }
  // Whether a level end with rand seeded so falls in the one case in four that shows an interstitial.
  static bool oneInFour(unsigned seed) {
    std::srand(seed);
    return std::rand() % 4 == 1;
  }
  static unsigned firstSeedOneInFour() {
    unsigned seed = 1;
    while (!oneInFour(seed)) ++seed;
    return seed;
  }
  // Ends the level; what it prints is not these tests' affair.
  static void finishQuietly(GameLayer* layer) {
    testing::internal::CaptureStdout();
    layer->finishLevel();
    testing::internal::GetCapturedStdout();
  }
  static std::vector<int64_t> leaderboard() {
    std::vector<int64_t> values;
    for (const auto& e : ioskit::LeaderboardStore::standard().bestScores("pelvarin.money"))
      values.push_back(e.value);
    return values;
  }

  support::TempFolder home_;
  std::optional<support::ScopedEnv> data_, config_;
};

TEST_F(LevelEndServicesTest, AGameOverReportsTheMoneyToTheLeaderboard) {
  NativeBridge::loginGameCenter();
  game_->step(3);
  const struct {
    int money;
    std::vector<int64_t> board;
  } cases[] = {{650, {}}, {649, {649}}};  // the goal of level 1 met, then missed
  for (const auto& c : cases) {
    Singleton::getInstance().money = c.money;
    GameLayer* layer = play("# empty\n", 1);
    ASSERT_NE(layer, nullptr);
    finishQuietly(layer);
    game_->step(3);
    EXPECT_EQ(leaderboard(), c.board) << c.money;
  }
}

TEST_F(LevelEndServicesTest, OneLevelEndInFourShowsAReadyInterstitialWhichLoadsAgainWhenDismissed) {
  support::ScopedEnv ads("IOSKIT_ADS", "house");
  int shown = 0;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    GameLayer* layer = play("# empty\n", 1);  // its start asks for an interstitial
    ASSERT_NE(layer, nullptr);
    game_->step(2);
    const auto ready = AdsHelper::sharedInstance().interstitial();
    ASSERT_TRUE(ready && ready->isReady());
    const bool shows = oneInFour(seed);
    std::srand(seed);
    finishQuietly(layer);
    ioskit::ViewController* sheet = rootController()->presentedViewController();
    EXPECT_EQ(sheet != nullptr, shows);
    if (!sheet) continue;
    ++shown;
    game_->step(3);  // the driver clicks the sheet away, as a player does
    EXPECT_EQ(rootController()->presentedViewController(), nullptr);
    const auto next = AdsHelper::sharedInstance().interstitial();
    ASSERT_NE(next, ready) << "a new one once the shown one is dismissed";
    EXPECT_TRUE(next->isReady());
  }
  EXPECT_GT(shown, 0) << "the seeds never reached the one case in four";
  EXPECT_LT(shown, 8);

  // With nothing ready (no interstitial unit set) a level end in the one case shows nothing.
  ioskit::UserDefaults::standardUserDefaults().setObject(NativeBridge::kInterstitialAdUnitKey,
                                                         ioskit::PlistValue::string(""));
  AdsHelper::sharedInstance().reset();
  GameLayer* layer = play("# empty\n", 1);
  ASSERT_NE(layer, nullptr);
  game_->step(2);
  EXPECT_EQ(AdsHelper::sharedInstance().interstitial(), nullptr);
  std::srand(firstSeedOneInFour());
  finishQuietly(layer);
  EXPECT_EQ(rootController()->presentedViewController(), nullptr);
}

// There is no advertising network: by default no full-screen advertisement ever becomes ready, so the level
// ends of the one case in four show none, level after level.
TEST_F(LevelEndServicesTest, WithoutTheHouseArtNoLevelEndShowsAnInterstitial) {
  support::ScopedEnv ads("IOSKIT_ADS", std::nullopt);
  const unsigned seed = firstSeedOneInFour();
  for (int level = 1; level <= 2; ++level) {
    SCOPED_TRACE(level);
    GameLayer* layer = play("# empty\n", 1);  // its start asks for an interstitial
    ASSERT_NE(layer, nullptr);
    game_->step(2);
    const auto asked = AdsHelper::sharedInstance().interstitial();
    ASSERT_NE(asked, nullptr);
    EXPECT_FALSE(asked->isReady());
    std::srand(seed);
    finishQuietly(layer);
    EXPECT_EQ(rootController()->presentedViewController(), nullptr);
  }
}

}  // namespace
}  // namespace pelvarin::test
