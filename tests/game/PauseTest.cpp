// The pause panel over the play screen, end to end on the headless backend with taps on its buttons: the
// level stands still under it, Close goes on, Quit ends the run, Next level goes on once the goal is met,
// and the sound switch is the home screen's. Whatever way the level is left, no effect stays paused.
#include <gtest/gtest.h>

#include <string>

#include "game/EndLayer.h"
#include "game/GameLayer.h"
#include "game/HomeLayer.h"
#include "game/Item.h"
#include "game/Nipper.h"
#include "game/PlayRules.h"
#include "game/ShopLayer.h"
#include "game/Singleton.h"
#include "game/SoundSetting.h"
#include "game/Tags.h"
#include "ioskit/foundation/UserDefaults.h"
#include "mirelo/audio/SimpleAudioEngine.h"
#include "mirelo/audio/ios/SHSoundEngine.h"
#include "mirelo/audio/ios/SimpleAudioEngine.h"
#include "mirelo/platform/UserSettings.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/ui/Button.h"
#include "tests/game/ScreenTestSupport.h"

namespace pelvarin::test {
namespace {

using mirelo::Vec2;
using mirelo::ui::Button;

class PauseTest : public ScreensSuite {
 protected:
  static void SetUpTestSuite() { startSuite({1136, 640, 2}); }

  // A level with a large gold under the claw, the claw reeling it in when the panel opens.
  GameLayer* playReeling() {
    GameLayer* layer = playShown("vanglon,336," + std::to_string(gridBelowPivot(200)) + "\n");
    if (!layer) return nullptr;
    tapField();
    return stepUntil([&] { return layer->isHolding(); }, 60) ? layer : nullptr;
  }
  mirelo::Node* panel() const {
    mirelo::Scene* scene = game_->runningScene();
    return scene ? scene->getChildByTag(tags::kPausePanel) : nullptr;
  }
  int panels() const {
    int count = 0;
    for (mirelo::Node* child : game_->runningScene()->getChildren())
      count += child->getTag() == tags::kPausePanel;
    return count;
  }
  Button* panelButton(const char* image) const { return findButton(panel(), image); }
  static bool directorPaused() { return mirelo::Director::getInstance()->isPaused(); }
  static bool sourceState(unsigned id, int state) {
    alcMakeContextCurrent(mirelo::SimpleAudioEngine::sharedEngine()->soundEngine()->openALContext());
    ALint now = 0;
    alGetSourcei(id, AL_SOURCE_STATE, &now);
    return now == state;
  }
};

// The level stands still under the panel: no timer, no claw, effects paused. Taps in the field do nothing,
// a tap on the dynamite still throws (the stick waits too), and the pause button builds no second panel.
// Close takes it all up again.
TEST_F(PauseTest, TheLevelStandsStillUnderThePanelUntilClosed) {
  Singleton::getInstance().dynamiteCount = 1;
  GameLayer* layer = playReeling();
  ASSERT_NE(layer, nullptr);
  const unsigned pull = layer->getPullSoundId();
  ASSERT_TRUE(isSounding(pull));

  tapOn(layer->getPauseButton());
  ASSERT_NE(panel(), nullptr);
  EXPECT_TRUE(directorPaused());
  EXPECT_TRUE(layer->isPaused());
  EXPECT_TRUE(sourceState(pull, AL_PAUSED));
  const Vec2 claw = layer->getClaw()->getPosition();
  const int timeLeft = layer->getTimeLeft();
  game_->stepSeconds(2);
  EXPECT_TRUE(layer->getClaw()->getPosition().equals(claw));
  EXPECT_EQ(layer->getTimeLeft(), timeLeft);

  tapOn(layer->getPauseButton());
  EXPECT_EQ(panels(), 1);
  tapAt({0.5f * V.width, 0.1f * V.height});  // the field, below the board
  EXPECT_TRUE(layer->getClaw()->getPosition().equals(claw));
  const mirelo::Rect dynamite = dynamiteArea(V);
  tapAt(dynamite.origin + Vec2(dynamite.size.width / 2, dynamite.size.height / 2));
  EXPECT_EQ(Singleton::getInstance().dynamiteCount, 0) << "thrown under the panel";
  Retained<Item> gold(layer->getItems().at(0));
  game_->stepSeconds(1);
  EXPECT_TRUE(layer->getItems().contains(gold.get())) << "the stick waits for Close";

  tapOn(panelButton("close-button.png"));
  EXPECT_EQ(panel(), nullptr);
  EXPECT_EQ(layer->getSoundButton(), nullptr);
  EXPECT_FALSE(directorPaused());
  EXPECT_FALSE(layer->isPaused());
  EXPECT_TRUE(sourceState(pull, AL_PLAYING));
  game_->step(1);
  game_->leap(0.35f);
  EXPECT_FALSE(layer->getItems().contains(gold.get())) << "the stick flew on and went off";
  game_->leap(1);
  EXPECT_EQ(layer->getTimeLeft(), timeLeft - 1) << "the timer goes on";
  EXPECT_EQ(tiedUpSources(), 0);
}

// Next level is offered from the moment the money meets the goal: one less and the greyed button shows and
// does nothing. It moves the level on without reporting the money, keeps the shop's boosts for the shop to
// clear, and leaves nothing paused behind.
TEST_F(PauseTest, NextLevelIsOfferedOnceTheGoalIsMet) {
  for (int money : {649, 650}) {
    SCOPED_TRACE(money);
    Singleton& state = Singleton::getInstance();
    state.money = money;
    state.luckyStrength = state.rockBook = 1;
    GameLayer* layer = playReeling();
    ASSERT_NE(layer, nullptr);
    tapOn(layer->getPauseButton());
    Button* next = panelButton("next-level-button.png");
    Button* greyed = panelButton("next-level-button-disabled.png");
    ASSERT_NE(next, nullptr);
    ASSERT_NE(greyed, nullptr);
    EXPECT_TRUE(next->getPosition().equals(greyed->getPosition()));
    EXPECT_EQ(next->isVisible(), money >= 650);
    EXPECT_FALSE(greyed->isEnabled());
    game_->tap(centreOf(greyed));
    if (money < 650) {
      game_->step(15);
      EXPECT_EQ(game_->find<EndLayer>(), nullptr);
      EXPECT_EQ(state.level, 1);
      EXPECT_NE(panel(), nullptr);
      tapOn(panelButton("close-button.png"));
      continue;
    }
    EndLayer* end = waitFor<EndLayer>(0.5);
    ASSERT_NE(end, nullptr);
    EXPECT_FALSE(end->isGameOver());
    EXPECT_FALSE(directorPaused());
    EXPECT_EQ(state.level, 2);
    EXPECT_EQ(state.money, 650);
    EXPECT_EQ(state.luckyStrength, 0);
    EXPECT_EQ(state.rockBook, 1) << "the shop clears it";
    EXPECT_EQ(tiedUpSources(), 0);
    EXPECT_EQ(timesStarted("cut-scene-2.mp3"), 1) << "the level-end screen's own sound survives the leaving";
  }
}

// Quit ends the run whether or not the goal was met: level 1, no money, no dynamite, the boosts left for
// Play to clear; the level-end screen says game over and leads home.
TEST_F(PauseTest, QuitEndsTheRun) {
  for (int money : {900, 100}) {
    SCOPED_TRACE(money);
    Singleton& state = Singleton::getInstance();
    state.money = money;
    state.level = 1;
    state.dynamiteCount = 3;
    state.diamondPolish = 1;
    GameLayer* layer = playReeling();
    ASSERT_NE(layer, nullptr);
    tapOn(layer->getPauseButton());
    tapOn(panelButton("quit-button.png"));
    EndLayer* end = waitFor<EndLayer>(0.1);
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->isGameOver());
    EXPECT_FALSE(directorPaused());
    EXPECT_EQ(state.level, 1);
    EXPECT_EQ(state.money, 0);
    EXPECT_EQ(state.dynamiteCount, 0);
    EXPECT_EQ(state.diamondPolish, 1);
    EXPECT_EQ(tiedUpSources(), 0);
  }
  game_->step(1);  // a timer's first frame only starts its count
  game_->leap(2);
  EXPECT_NE(waitFor<HomeLayer>(0.1), nullptr);
}

// Whatever is tapped in the frame after Quit, and whatever the layer is asked once it has ended, the level
// is left one way only: no second scene change, no effects taken up again, no director paused under the
// next screen.
TEST_F(PauseTest, ALeavingLevelHasOneWayOut) {
  Singleton& state = Singleton::getInstance();
  state.money = 700;
  GameLayer* layer = playReeling();
  ASSERT_NE(layer, nullptr);
  tapOn(layer->getPauseButton());
  Button* quit = panelButton("quit-button.png");
  Button* next = panelButton("next-level-button.png");
  Button* close = panelButton("close-button.png");
  game_->tap(centreOf(next));
  game_->tap(centreOf(quit));
  game_->tap(centreOf(close));
  game_->step(15);
  EndLayer* end = waitFor<EndLayer>(0.1);
  ASSERT_NE(end, nullptr);
  EXPECT_FALSE(end->isGameOver()) << "Next level came first";
  EXPECT_EQ(state.level, 2);
  EXPECT_EQ(state.money, 700) << "no Quit after it";
  EXPECT_FALSE(directorPaused());
  EXPECT_EQ(tiedUpSources(), 0);

  // A level ended by its timer, asked to pause before the next screen has landed.
  layer = playShown("# empty\n");
  ASSERT_NE(layer, nullptr);
  state.money = 700;
  layer->finishLevel();
  layer->onPauseClicked();
  EXPECT_FALSE(directorPaused());
  EXPECT_EQ(panel(), nullptr);
  game_->step(1);
  ASSERT_NE(game_->find<EndLayer>(), nullptr);
  game_->step(1);
  game_->leap(2);
  EXPECT_NE(waitFor<ShopLayer>(0.1), nullptr) << "the level-end screen's timer ran";
}

// The panel's switch shows the stored setting and flips it as the home screen's does: stored and written
// out at once, music and effects silenced or restored at once.
TEST_F(PauseTest, TheSoundSwitchFlipsTheStoredSetting) {
  const struct {
    int stored;  // 0: never written
    const char* shown;
    int after;
    float volume;
  } cases[] = {
      {0, "sound-checked.png", 2, 0}, {1, "sound-checked.png", 2, 0}, {2, "sound-uncheck.png", 1, 1}};
  Sonderhal::SimpleAudioEngine* audio = Sonderhal::SimpleAudioEngine::getInstance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    forgetSettings();
    if (c.stored) mirelo::UserSettings::getInstance()->setIntegerForKey(kSoundSettingKey, c.stored);
    GameLayer* layer = playShown("# empty\n");
    ASSERT_NE(layer, nullptr);
    tapOn(layer->getPauseButton());
    Button* sound = layer->getSoundButton();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getTextureName(Button::NORMAL), c.shown);
    tapOn(sound);
    EXPECT_EQ(sound->getTextureName(Button::NORMAL),
              c.after == 2 ? "sound-uncheck.png" : "sound-checked.png");
    EXPECT_EQ(audio->getEffectsVolume(), c.volume);
    EXPECT_EQ(audio->getBackgroundMusicVolume(), c.volume);
    ioskit::UserDefaults::resetStandardUserDefaults();  // what the next launch reads
    EXPECT_EQ(mirelo::UserSettings::getInstance()->getIntegerForKey(kSoundSettingKey), c.after);
    tapOn(panelButton("close-button.png"));
  }
  audio->setEffectsVolume(1);
  audio->setBackgroundMusicVolume(1);
}

}  // namespace
}  // namespace pelvarin::test
