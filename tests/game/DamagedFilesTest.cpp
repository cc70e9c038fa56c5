// Damaged files, end to end on the headless backend. In the game's bundle (the game runs from a copy of it in
// a temporary folder with one file replaced by bytes that are no font or picture): a screen that cannot be
// built, or shown whole, says once which file failed and the game stays where it is; nothing asks for the
// broken file again and again. In the user's own folders: nothing stops the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "game/EndLayer.h"
#include "game/GameFonts.h"
#include "game/GameLayer.h"
#include "game/GoalLayer.h"
#include "game/HomeLayer.h"
#include "game/Singleton.h"
#include "game/SoundSetting.h"
#include "game/ios/GameCenterHelper.h"
#include "game/ios/NativeBridge.h"
#include "ioskit/foundation/StandardDirectories.h"
#include "ioskit/foundation/UserDefaults.h"
#include "ioskit/games/LeaderboardStore.h"
#include "ioskit/games/LocalPlayer.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/platform/UserSettings.h"
#include "mirelo/scene/Scene.h"
#include "tests/support/GameDriver.h"
#include "tests/support/Occurrences.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UndrawnFrames.h"

namespace pelvarin::test {
namespace {

using support::occurrences;

// The game on a copy of the build's bundle in which `damaged` is broken.
class DamagedBundleTest : public ::testing::Test {
 protected:
  void start(const std::string& damaged, const support::GameDriver::SceneFactory& firstScreen) {
    std::filesystem::copy(MIRELO_BUNDLE_DIR, folder_.file("bundle"),
                          std::filesystem::copy_options::recursive);
    folder_.write("bundle/" + damaged, std::string(600, '\x7f'));
    bundle_.emplace("IOSKIT_BUNDLE", folder_.file("bundle"));
    // The file service reads the bundle's place when it is made.
    mirelo::FileUtils::destroyInstance();
    Singleton::getInstance().resetRun();
    // Nothing here looks at pixels: a small screen, and frames left undrawn.
    undrawn_.emplace();
    ASSERT_TRUE(game_.start({568, 320, 1}, firstScreen));
  }
  void TearDown() override {
    game_.stop();
    undrawn_.reset();
    bundle_.reset();
    mirelo::FileUtils::destroyInstance();
  }
  // What the game logs (either stream) while `run` runs.
  static std::string logged(const std::function<void()>& run) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run();
    const std::string out = testing::internal::GetCapturedStdout();
    return out + testing::internal::GetCapturedStderr();
  }

  support::TempFolder folder_;
  std::optional<support::ScopedEnv> bundle_;
  std::optional<support::UndrawnFrames> undrawn_;
  support::GameDriver game_;
};

TEST_F(DamagedBundleTest, APlayScreenWithoutItsFontIsTriedOnceAndTheGoalScreenStays) {
  std::string log = logged([&] { start(kHudFont, [] { return GoalLayer::createScene(); }); });
  mirelo::Scene* goal = game_.runningScene();
  log += logged([&] {
    game_.step(1);
    for (int i = 0; i < 5; ++i) game_.leap(2.1);  // five times the goal screen's hand-over
  });
  EXPECT_EQ(game_.runningScene(), goal);
  EXPECT_EQ(occurrences(log, "Staying on this screen: the play screen"), 1u) << log;
  EXPECT_EQ(occurrences(log, std::string("The font ") + kHudFont + " could not be loaded"), 1u) << log;
}

TEST_F(DamagedBundleTest, AHomeScreenWithoutItsPlayButtonSaysWhichFileFailed) {
  const std::string log = logged([&] { start("play-button.png", [] { return HomeLayer::createScene(); }); });
  ASSERT_NE(game_.find<HomeLayer>(), nullptr);
  EXPECT_EQ(occurrences(log, "The button image play-button.png is missing or damaged"), 1u) << log;
}

// An unreadable settings file and a truncated leaderboard in the user's folders: each is kept aside as a
// ".corrupt" copy with a log line, the game plays on, and both are written afresh.
TEST(DamagedUserFilesTest, AreKeptAsideAndTheGamePlaysOnAndWritesThemAgain) {
  support::TempFolder config;
  support::ScopedEnv configHome("XDG_CONFIG_HOME", config.path());
  const std::string settings = "<plist><dict><key>soundSettingKey</key><integer>2";
  config.write("pelvarin/UserDefaults.plist", settings);
  ioskit::UserDefaults::resetStandardUserDefaults();
  ioskit::LocalPlayer::localPlayer().signOut();
  GameCenterHelper::sharedInstance().reset();
  Singleton::getInstance().resetRun();
  support::UndrawnFrames undrawn;
  support::GameDriver game;
  std::string log;
  testing::internal::CaptureStderr();
  const bool started = game.start({568, 320, 1}, [] { return HomeLayer::createScene(); });
  log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(started);
  EXPECT_NE(log.find("moved aside to " + config.file("pelvarin/UserDefaults.plist.corrupt")),
            std::string::npos)
      << log;
  EXPECT_EQ(config.read("pelvarin/UserDefaults.plist.corrupt"), settings);
  EXPECT_TRUE(isSoundOn()) << "the settings start empty";
  HomeLayer* home = game.find<HomeLayer>();
  ASSERT_NE(home, nullptr);
  home->onOptionsClicked();
  home->onSoundClicked();  // off, written at once

  // The leaderboard is read when a score is reported: the file is cut short before that.
  const std::string board =
      ioskit::StandardDirectories::documentsDirectory() + "/" + ioskit::LeaderboardStore::kFileName;
  ASSERT_TRUE(ioskit::LeaderboardStore::standard().add("pelvarin.money", {{"someone", 900, 0}}));
  std::string whole;
  {
    std::ifstream in(board, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string truncated = whole.substr(0, whole.size() / 2);
  std::ofstream(board, std::ios::binary | std::ios::trunc) << truncated;
  NativeBridge::loginGameCenter();
  game.step(3);
  Singleton::getInstance().money = 100;  // short of level 1's goal: the game is over
  ASSERT_TRUE(game.show([] { return GameLayer::createScene(); }));
  GameLayer* play = game.find<GameLayer>();
  ASSERT_NE(play, nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  play->finishLevel();
  game.step(3);
  log = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("kept as " + board + ".corrupt"), std::string::npos) << log;
  std::ifstream aside(board + ".corrupt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), truncated);
  std::vector<int64_t> scores;
  for (const auto& entry : ioskit::LeaderboardStore::standard().bestScores("pelvarin.money"))
    scores.push_back(entry.value);
  EXPECT_EQ(scores, std::vector<int64_t>{100});
  EXPECT_NE(game.find<EndLayer>(), nullptr) << "on to the level-end screen";

  ioskit::UserDefaults::resetStandardUserDefaults();  // what the next launch reads
  EXPECT_EQ(mirelo::UserSettings::getInstance()->getIntegerForKey(kSoundSettingKey), kSoundOff);
  game.stop();
  GameCenterHelper::sharedInstance().reset();
  ioskit::LocalPlayer::localPlayer().signOut();
  ioskit::UserDefaults::resetStandardUserDefaults();
  Singleton::getInstance().resetRun();
}

}  // namespace
}  // namespace pelvarin::test
