// The screens around the play screen, end to end on the headless backend with taps on their buttons: the
// home screen and its options panel, the sound switch kept between launches (a second process of this
// program reads it), the goal and level-end screens with their two-second hand-overs, and a screen that
// cannot be built.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/EndLayer.h"
#include "game/GameFonts.h"
#include "game/GameLayer.h"
#include "game/GoalLayer.h"
#include "game/HomeLayer.h"
#include "game/MenuLayout.h"
#include "game/ShopLayer.h"
#include "game/Singleton.h"
#include "game/SoundSetting.h"
#include "ioskit/foundation/UserDefaults.h"
#include "mirelo/audio/SimpleAudioEngine.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/platform/UserSettings.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/text/Label.h"
#include "mirelo/ui/Button.h"
#include "mirelo/ui/ImageView.h"
#include "tests/game/ScreenTestSupport.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace pelvarin::test {
namespace {

using mirelo::Vec2;
using mirelo::ui::Button;

Sonderhal::SimpleAudioEngine* audio() {
  return Sonderhal::SimpleAudioEngine::getInstance();
}

int storedSoundSetting() {
  ioskit::UserDefaults::resetStandardUserDefaults();  // what a later launch reads from disk
  return mirelo::UserSettings::getInstance()->getIntegerForKey(kSoundSettingKey);
}

class MenuScreensTest : public ScreensSuite {
 protected:
  static void SetUpTestSuite() { startSuite({1136, 640, 2}); }
  void TearDown() override {
    audio()->stopBackgroundMusic();
    audio()->setBackgroundMusicVolume(1);
    audio()->setEffectsVolume(1);
    mirelo::FileUtils::getInstance()->setFilenameAliases({});
    ScreensSuite::TearDown();
  }

  HomeLayer* showHome() {
    return game_->show([] { return HomeLayer::createScene(); }) ? game_->find<HomeLayer>() : nullptr;
  }
  mirelo::Node* optionsPanel() const {
    return game_->runningScene()->getChildByTag(HomeLayer::kOptionsPanelTag);
  }
  Button* button(const char* image) const { return findButton(game_->runningScene(), image); }
  // The first board image of the running scene whose file is one of the game's boards.
  mirelo::ui::ImageView* board() const {
    return dynamic_cast<mirelo::ui::ImageView*>(findNode([](mirelo::Node* node) {
      auto* view = dynamic_cast<mirelo::ui::ImageView*>(node);
      return view && view->getTextureName().find("board") != std::string::npos;
    }));
  }
  mirelo::Node* findNode(const std::function<bool(mirelo::Node*)>& match) const {
    std::function<mirelo::Node*(mirelo::Node*)> search = [&](mirelo::Node* node) -> mirelo::Node* {
      if (match(node)) return node;
      for (mirelo::Node* child : node->getChildren())
        if (mirelo::Node* found = search(child)) return found;
      return nullptr;
    };
    return search(game_->runningScene());
  }
};

// Play starts a new run whatever the last one left: level 1, no money, no dynamite, no boosts; the music
// stops and the goal screen comes at once, once however fast the taps.
TEST_F(MenuScreensTest, PlayStartsACleanRun) {
  Singleton& state = Singleton::getInstance();
  state.level = 5;
  state.money = -30;
  state.dynamiteCount = 3;
  state.strengthDrink = state.luckyStrength = state.luckyClover = state.rockBook = state.diamondPolish = 1;
  ASSERT_NE(showHome(), nullptr);
  EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
  Button* play = button("play-button.png");
  ASSERT_NE(play, nullptr);
  EXPECT_TRUE(play->getPosition().equals(homeLayout(V).play));
  EXPECT_TRUE(button("options-button.png")->getPosition().equals(homeLayout(V).options));

  game_->tap(centreOf(play));
  game_->tap(centreOf(play));
  game_->step(1);
  EXPECT_TRUE(isFreshRun(state));
  EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
  ASSERT_NE(waitFor<GoalLayer>(0.1), nullptr);
  EXPECT_EQ(timesStarted("cut-scene-2.mp3"), 1) << "one goal screen";
}

// Options lays the panel over the home screen, its switch showing the setting (on at a first launch). Its
// board keeps taps from the Play button it hides, while the part of Options below it still answers (with a
// tap sound, and no second panel). Back takes the panel away and Play works again.
TEST_F(MenuScreensTest, TheOptionsPanelCoversTheHomeScreenUntilBack) {
  HomeLayer* home = showHome();
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(audio()->getBackgroundMusicVolume(), 1.0f) << "a first launch has sound";
  EXPECT_EQ(audio()->getEffectsVolume(), 1.0f);
  Button* options = button("options-button.png");
  tapOn(options);
  ASSERT_NE(optionsPanel(), nullptr);
  EXPECT_TRUE(played("tap5.wav"));
  ASSERT_NE(home->getSoundButton(), nullptr);
  EXPECT_EQ(home->getSoundButton()->getTextureName(Button::NORMAL), "sound-checked.png");
  const OptionsLayout at = optionsLayout(V);
  EXPECT_TRUE(home->getSoundButton()->getPosition().equals(at.sound));
  for (const auto& [image, place] : {std::pair{"high-score.png", at.leaderboard},
                                     {"shareFb-button.png", at.share},
                                     {"rate-game.png", at.rate},
                                     {"back-button.png", at.back}}) {
    ASSERT_NE(button(image), nullptr) << image;
    EXPECT_TRUE(button(image)->getPosition().equals(place)) << image;
  }
  // The leaderboard, share and rate reach the platform through the bridge; the panel stays.
  for (const char* image : {"high-score.png", "shareFb-button.png", "rate-game.png"}) tapOn(button(image));
  EXPECT_NE(optionsPanel(), nullptr);

  forgetSounds();
  const float belowBoard = 0.5f * (0.13f * V.height + (0.5f * V.height - 300 * artScale(V)));
  tapAt({centreOf(options).x, belowBoard});
  EXPECT_TRUE(played("tap5.wav"));
  int panels = 0;
  for (mirelo::Node* child : game_->runningScene()->getChildren())
    panels += child->getTag() == HomeLayer::kOptionsPanelTag;
  EXPECT_EQ(panels, 1);

  // On Play, in the board's gap between the panel's two columns of buttons.
  const float gap = 0.5f * (button("sound-checked.png")->getBoundingBox().getMaxX() +
                            button("shareFb-button.png")->getBoundingBox().getMinX());
  tapAt({gap, centreOf(button("play-button.png")).y});
  EXPECT_EQ(game_->find<GoalLayer>(), nullptr) << "hidden under the board";
  game_->step(1);
  EXPECT_EQ(game_->find<GoalLayer>(), nullptr);

  tapOn(button("back-button.png"));
  EXPECT_EQ(optionsPanel(), nullptr);
  EXPECT_EQ(home->getSoundButton(), nullptr);
  tapOn(button("play-button.png"));
  EXPECT_NE(waitFor<GoalLayer>(0.1), nullptr);
}

// The switch: off stores 2 and silences music and effects at once, on stores 1; what it stored is what the
// next launch finds, on disk, and a second process of the game reads it as such.
TEST_F(MenuScreensTest, TheSoundSwitchIsKeptBetweenLaunches) {
  HomeLayer* home = showHome();
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(storedSoundSetting(), 0) << "never written at a first launch";
  tapOn(button("options-button.png"));
  Button* sound = home->getSoundButton();
  ASSERT_NE(sound, nullptr);

  const struct {
    int stored;
    float volume;
    const char* image;
  } flips[] = {{kSoundOff, 0, "sound-uncheck.png"},
               {kSoundOn, 1, "sound-checked.png"},
               {kSoundOff, 0, "sound-uncheck.png"}};
  for (const auto& flip : flips) {
    SCOPED_TRACE(flip.stored);
    tapOn(sound);
    EXPECT_EQ(audio()->getBackgroundMusicVolume(), flip.volume);
    EXPECT_EQ(audio()->getEffectsVolume(), flip.volume);
    EXPECT_EQ(sound->getTextureName(Button::NORMAL), flip.image);
    EXPECT_EQ(sound->getTextureName(Button::PRESSED),
              std::string(flip.image).insert(std::string(flip.image).size() - 4, "-selected"));
    EXPECT_EQ(storedSoundSetting(), flip.stored);
  }

  // A second launch, in a process of its own, finds the sound off.
  support::TempFolder scratch;
  const std::string output = scratch.file("second-launch.txt");
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  std::vector<std::string> env;
  // The child runs its one case whole: a share of the cases given to this process is not handed on.
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("GTEST_", 0) != 0) env.emplace_back(*e);
  }
  env.emplace_back("PELVARIN_SECOND_LAUNCH_SOUND=2");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe", filter = "--gtest_filter=SecondLaunch.*";
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, self.c_str(), &files, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&files);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  std::stringstream seen;
  seen << std::ifstream(output).rdbuf();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen.str();
  EXPECT_NE(seen.str().find("[       OK ] SecondLaunch.FindsTheSoundSwitchAsLeft"), std::string::npos)
      << seen.str();
}

// The goal screen shows the goal of the level about to be played, the level-end screen whether the level was
// passed; each slides its board in from above in 0.7 s and hands over two seconds after opening.
TEST_F(MenuScreensTest, GoalAndLevelEndScreensSlideInAndHandOver) {
  const struct {
    const char* what;
    int level;
    int gameOver;  // -1: the goal screen
    const char* board;
    const char* goal;
  } cases[] = {{"goal of level 1", 1, -1, "next-goal-board.png", "$650"},
               {"goal of level 3", 3, -1, "next-goal-board.png", "$2010"},
               {"level passed", 4, 0, "next-level-board.png", nullptr},
               {"game over", 1, 1, "game-over-board.png", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Singleton::getInstance().level = c.level;
    forgetSounds();
    const int gameOver = c.gameOver;
    ASSERT_TRUE(game_->show(
        [gameOver] { return gameOver < 0 ? GoalLayer::createScene() : EndLayer::createScene(gameOver); }));
    EXPECT_EQ(timesStarted("cut-scene-2.mp3"), 1);
    mirelo::ui::ImageView* shown = board();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getTextureName(), c.board);
    EXPECT_TRUE(shown->getPosition().equals({0.5f * V.width, 1.5f * V.height})) << "above the screen";
    mirelo::Label* goal = nullptr;
    if (GoalLayer* layer = game_->find<GoalLayer>()) {
      goal = layer->getGoalLabel();
      EXPECT_EQ(goal->getString(), c.goal) << "from the first frame drawn";
      EXPECT_EQ(goal->getColor(), mirelo::ColorRGB::YELLOW);
      EXPECT_TRUE(goal->getPosition().equals({0.5f * V.width, 1.45f * V.height}));
    }
    game_->step(1);  // the slide's first frame shows its start, and the timer starts counting
    game_->leap(0.7f);
    EXPECT_TRUE(shown->getPosition().equals({0.5f * V.width, 0.5f * V.height}));
    if (goal) EXPECT_TRUE(goal->getPosition().equals({0.5f * V.width, 0.45f * V.height}));
    game_->leap(1.2f);
    EXPECT_TRUE(game_->find<GameLayer>() == nullptr && game_->find<ShopLayer>() == nullptr &&
                game_->find<HomeLayer>() == nullptr)
        << "not before two seconds";
    game_->leap(0.2f);
    game_->step(1);
    if (c.gameOver < 0) {
      GameLayer* play = game_->find<GameLayer>();
      ASSERT_NE(play, nullptr);
      EXPECT_EQ(play->getLevelLabel()->getString(), std::to_string(c.level));
    } else if (c.gameOver) {
      EXPECT_NE(game_->find<HomeLayer>(), nullptr);
    } else {
      EXPECT_NE(game_->find<ShopLayer>(), nullptr);
    }
  }
}

// Without the title font the goal screen and the shop cannot be built: the screen that would hand over to one
// says so in the log and stays, whatever its way of handing over.
TEST_F(MenuScreensTest, AScreenThatCannotBeBuiltLeavesTheGameWhereItIs) {
  std::srand(3);
  ASSERT_TRUE(game_->show([] { return ShopLayer::createScene(); }));
  mirelo::FileUtils::getInstance()->setFilenameAliases(
      {{kTitleFont, mirelo::Value("fonts/no-such-font.ttf")}});
  const struct {
    const char* what;
    std::function<void()> handOver;
    const char* logged;
  } cases[] = {
      {"Next in the shop", [&] { tapOn(button("next-level.png")); }, "the goal screen"},
      {"Play on the home screen",
       [&] {
         ASSERT_NE(showHome(), nullptr);
         tapOn(button("play-button.png"));
       },
       "the goal screen"},
      {"the level-end screen's timer",
       [&] {
         ASSERT_TRUE(game_->show([] { return EndLayer::createScene(0); }));
         game_->step(1);
         game_->leap(2);
       },
       "the shop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mirelo::Scene* before = nullptr;
    testing::internal::CaptureStdout();
    c.handOver();
    before = game_->runningScene();
    game_->leap(1.1f);
    game_->step(2);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(game_->runningScene(), before) << "stays";
    EXPECT_NE(log.find(std::string("Staying on this screen: ") + c.logged), std::string::npos) << log;
  }
  EXPECT_TRUE(audio()->isBackgroundMusicPlaying()) << "still home, with its music";
}

// The second launch of TheSoundSwitchIsKeptBetweenLaunches: run only as that process, which names the setting
// it must find. It starts on the home screen as the game does and reads its switch.
TEST(SecondLaunch, FindsTheSoundSwitchAsLeft) {
  const char* expected = std::getenv("PELVARIN_SECOND_LAUNCH_SOUND");
  if (!expected) GTEST_SKIP() << "runs as the second process of a sound-switch test";
  const bool on = std::atoi(expected) != kSoundOff;
  support::GameDriver game;
  ASSERT_TRUE(game.start({1136, 640, 2}, [] { return HomeLayer::createScene(); }));
  game.step(1);
  EXPECT_EQ(audio()->getBackgroundMusicVolume(), on ? 1.0f : 0.0f);
  EXPECT_EQ(audio()->getEffectsVolume(), on ? 1.0f : 0.0f);
  HomeLayer* home = game.find<HomeLayer>();
  ASSERT_NE(home, nullptr);
  home->onOptionsClicked();
  ASSERT_NE(home->getSoundButton(), nullptr);
  EXPECT_EQ(home->getSoundButton()->getTextureName(Button::NORMAL), soundButtonImages(on).normal);
  audio()->stopBackgroundMusic();
}

}  // namespace
}  // namespace pelvarin::test
