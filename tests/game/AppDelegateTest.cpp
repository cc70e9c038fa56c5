// The game's launch end to end on the headless backend: the same path as the executable (the platform
// makes AppController by name, which launches the one application object).

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/AppDelegate.h"
#include "game/GameLayer.h"
#include "game/HomeLayer.h"
#include "game/Singleton.h"
#include "game/ios/AdsHelper.h"
#include "game/ios/GameCenterHelper.h"
#include "game/ios/SharingHelper.h"
#include "ioskit/Application.h"
#include "ioskit/Bitmap.h"
#include "ioskit/Device.h"
#include "ioskit/DisplayLink.h"
#include "ioskit/Headless.h"
#include "ioskit/RunLoop.h"
#include "ioskit/Screen.h"
#include "ioskit/ads/BannerView.h"
#include "ioskit/foundation/UserDefaults.h"
#include "ioskit/games/LocalPlayer.h"
#include "mirelo/audio/SimpleAudioEngine.h"
#include "mirelo/foundation/Scheduler.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/platform/ImagePrefetch.h"
#include "mirelo/platform/ios/AppController.h"
#include "mirelo/platform/ios/MRDirectorCaller.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/render/TextureCache.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/scene/SpriteFrameCache.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UndrawnFrames.h"

namespace pelvarin {
namespace {

using mirelo::Director;

class AppDelegateTest : public ::testing::Test {
 protected:
  // The simulated device: screen in points and scale.
  void launch(ioskit::Size points, double scale) {
    data_.emplace("XDG_DATA_HOME", home_.file("data"));
    config_.emplace("XDG_CONFIG_HOME", home_.file("config"));
    ioskit::UserDefaults::resetStandardUserDefaults();
    ioskit::LocalPlayer::localPlayer().signOut();
    ioskit::Screen::main().setSize(points);
    ioskit::Screen::main().setScale(scale);
    mirelo::GLStateCache::invalidate();
    app_.emplace();
    mirelo::AppController::registerClass();
    ASSERT_TRUE(ioskit::Application::launch(mirelo::AppController::kClassName));
  }
  void TearDown() override {
    AdsHelper::sharedInstance().reset();
    GameCenterHelper::sharedInstance().reset();
    SharingHelper::sharedInstance().reset();
    // The director's own end takes the running screen off the stage and lets go of what it holds.
    Director::getInstance()->end();
    ioskit::Headless::step(1);
    mirelo::SpriteFrameCache::destroyInstance();
    mirelo::MRDirectorCaller::destroy();
    mirelo::GLView::resetTouchSlots();
    Director::destroyInstance();
    ioskit::Application::shutdown();
    app_.reset();
    ioskit::LocalPlayer::localPlayer().signOut();
    ioskit::UserDefaults::resetStandardUserDefaults();
    ioskit::Screen::main().reload();
  }

  support::TempFolder home_;
  std::optional<support::ScopedEnv> data_, config_;
  std::optional<AppDelegate> app_;
};

TEST_F(AppDelegateTest, LaunchRunsTheDelegatesStepsOnATabletScreen) {
  support::ScopedEnv ads("IOSKIT_ADS", "house");
  // As main does: the launch's pictures decoded ahead.
  mirelo::ImagePrefetch::start(
      {std::begin(AppDelegate::kLaunchImages), std::end(AppDelegate::kLaunchImages)});
  launch({1024, 768}, 2);
  Director* director = Director::getInstance();
  const mirelo::GLContextAttributes gl = mirelo::GLView::getGLContextAttributes();
  EXPECT_EQ(
      (std::vector<int>{gl.redBits, gl.greenBits, gl.blueBits, gl.alphaBits, gl.depthBits, gl.stencilBits}),
      (std::vector<int>{8, 8, 8, 8, 24, 8}));
  mirelo::GLView* view = director->getGLView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getDesignResolutionSize().width, 2048.0f);
  EXPECT_EQ(view->getDesignResolutionSize().height, 1536.0f);
  EXPECT_EQ(view->getResolutionPolicy(), mirelo::DesignFitPolicy::STRETCH);
  EXPECT_EQ(director->getVisibleSize().width, 2048.0f) << "V is the screen in pixels";
  EXPECT_EQ(director->getVisibleSize().height, 1536.0f);
  EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
  auto links = ioskit::RunLoop::main().displayLinks();
  ASSERT_EQ(links.size(), 1u) << "one live display link after launch";
  EXPECT_EQ(links.front()->frameInterval(), 1);
  for (const char* sheet : AppDelegate::kSheets)
    EXPECT_TRUE(mirelo::SpriteFrameCache::getInstance()->isSheetLoaded(sheet)) << sheet;
  // Every picture decoded ahead is one the launch loaded, and none is left held once it is over.
  for (const char* picture : AppDelegate::kLaunchImages) {
    EXPECT_NE(director->getTextureCache()->getTexture(picture), nullptr) << picture;
    EXPECT_EQ(mirelo::ImagePrefetch::take(mirelo::FileUtils::getInstance()->resolvePath(picture)), nullptr)
        << picture;
  }

  support::UndrawnFrames::step(3);
  bool home = false;
  for (mirelo::Node* child : director->getRunningScene()->getChildren())
    home |= dynamic_cast<HomeLayer*>(child) != nullptr;
  EXPECT_TRUE(home) << "the home screen runs";
  EXPECT_TRUE(Sonderhal::SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying()) << "with its music";
  EXPECT_TRUE(ioskit::LocalPlayer::localPlayer().isAuthenticated()) << "login started";
  EXPECT_EQ(GameCenterHelper::sharedInstance().defaultLeaderboardIdentifier(), "pelvarin.money");
  const ioskit::BannerView* banner = AdsHelper::sharedInstance().bannerView();
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->frame(), (ioskit::Rect{{352, 718}, {320, 50}})) << "bottom centre, in points";
  EXPECT_TRUE(banner->hasAd());
  EXPECT_EQ(banner->adUnitID(), "pelvarin-house-banner");
}

// There is no advertising network: as a player starts the game, nothing covers any of it (the screen is the
// frame the game drew), and the banner stays inactive. (IOSKIT_ADS=house brings the house banner back, as the
// launch test above shows.)
TEST_F(AppDelegateTest, NoAdvertisementCoversTheGame) {
  support::ScopedEnv ads("IOSKIT_ADS", std::nullopt);
  launch({568, 320}, 2);
  support::UndrawnFrames::step(3);
  ioskit::Bitmap frame, screen;
  ASSERT_TRUE(ioskit::Headless::captureFrame(frame));
  ASSERT_TRUE(ioskit::Headless::captureScreen(screen));
  ASSERT_EQ(screen.width(), 1136);
  long covered = 0;
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      const auto drawn = frame.pixel(x, y), shown = screen.pixel(x, y);
      covered += drawn[0] != shown[0] || drawn[1] != shown[1] || drawn[2] != shown[2];
    }
  }
  EXPECT_EQ(covered, 0);
  EXPECT_FALSE(AdsHelper::sharedInstance().isAdmobBannerActive());
}

TEST_F(AppDelegateTest, NoGameTimePassesInTheBackground) {
  // About time, not pictures: of each stretch of frames only the last is drawn.
  launch({568, 320}, 2);
  Director* director = Director::getInstance();
  float elapsed = 0;
  int marker = 0;
  director->getScheduler()->schedulePerFrame([&](float dt) { elapsed += dt; }, &marker, 0, false);
  support::UndrawnFrames::step(30);
  const float before = elapsed;
  EXPECT_NEAR(before, 30.0f / 60, 1e-4);
  ASSERT_TRUE(ioskit::Headless::enterBackground());
  support::UndrawnFrames::step(120);
  EXPECT_EQ(elapsed, before) << "stopped";
  ASSERT_TRUE(ioskit::Headless::enterForeground());
  support::UndrawnFrames::step(1);
  EXPECT_EQ(elapsed, before) << "the first frame back has a time step of zero";
  support::UndrawnFrames::step(1);
  EXPECT_NEAR(elapsed, before + 1.0f / 60, 1e-4);
  director->getScheduler()->unscheduleUpdate(&marker);

  // The play screen's timer stands where it was while the game is in the background.
  Singleton::getInstance().resetRun();
  director->replaceScene(GameLayer::createScene());
  support::UndrawnFrames::step(90);
  GameLayer* play = nullptr;
  for (mirelo::Node* child : director->getRunningScene()->getChildren()) {
    if (!play) play = dynamic_cast<GameLayer*>(child);
  }
  ASSERT_NE(play, nullptr);
  const int left = play->getTimeLeft();
  EXPECT_LT(left, 60);
  ASSERT_TRUE(ioskit::Headless::enterBackground());
  support::UndrawnFrames::step(300);
  ASSERT_TRUE(ioskit::Headless::enterForeground());
  support::UndrawnFrames::step(2);
  EXPECT_EQ(play->getTimeLeft(), left);
  support::UndrawnFrames::step(60);
  EXPECT_EQ(play->getTimeLeft(), left - 1);
}

}  // namespace
}  // namespace pelvarin
