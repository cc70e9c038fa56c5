// A whole run end to end on the headless backend, as a player makes it with taps: home, Play, the goal
// screen, a level passed with one grab, the level-end screen, the shop (a stick and the strength drink
// bought), the next goal, a level played with the stick in the top bar and the drink pulling twice as fast,
// the goal missed, game over and home again. The run's state is checked at every step, and at the end no
// effect is left paused or looping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/EndLayer.h"
#include "game/GameLayer.h"
#include "game/GoalLayer.h"
#include "game/HomeLayer.h"
#include "game/Item.h"
#include "game/Nipper.h"
#include "game/PlayRules.h"
#include "game/ShopLayer.h"
#include "game/ShopRules.h"
#include "game/Singleton.h"
#include "mirelo/audio/SimpleAudioEngine.h"
#include "mirelo/audio/ios/SHSoundEngine.h"
#include "mirelo/audio/ios/SimpleAudioEngine.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/text/Label.h"
#include "mirelo/ui/Button.h"
#include "tests/game/ScreenTestSupport.h"

namespace pelvarin::test {
namespace {

using mirelo::Vec2;

class RunTest : public ScreensSuite {
 protected:
  static void SetUpTestSuite() { startSuite({1136, 640, 2}); }

  // Runs the level's timer out a second at a time, drawing nothing meanwhile; the level-end screen that
  // follows, or null.
  EndLayer* runTimerOut(GameLayer* layer) {
    game_->runningScene()->setVisible(false);
    for (int tick = 0; tick < 70 && !game_->find<EndLayer>(); ++tick) game_->leap(1);
    (void)layer;
    return game_->find<EndLayer>();
  }
  // Lets a screen's two-second timer hand over; the screen that follows.
  template <class Next>
  Next* afterTwoSeconds() {
    game_->step(1);  // a timer's first frame only starts its count
    game_->leap(2);
    return waitFor<Next>(0.05);
  }
  // Shoots the claw straight down at the start of a level and waits for it to hold something.
  void grabStraightDown(GameLayer* layer) {
    ASSERT_FLOAT_EQ(layer->getClaw()->getRotation(), 0.0f) << "the swing has not moved yet";
    tapField();
    ASSERT_TRUE(stepUntil([&] { return layer->isHolding(); }, 60));
  }
};

TEST_F(RunTest, FromHomeToGameOverAndHomeAgain) {
  Singleton& state = Singleton::getInstance();
  const int sources = mirelo::SimpleAudioEngine::sharedEngine()->soundEngine()->sourceTotal();
  levels_->write("level1.txt", "kimcuong2,336," + std::to_string(gridBelowPivot(200)) + "\n");
  levels_->write("level2.txt", "vanglon,336," + std::to_string(gridBelowPivot(200)) + "\n");

  // Home, then Play.
  ASSERT_TRUE(game_->show([] { return HomeLayer::createScene(); }));
  EXPECT_TRUE(Sonderhal::SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());
  tapOn(findButton(game_->runningScene(), "play-button.png"));
  GoalLayer* goal = waitFor<GoalLayer>(0.05);
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->getGoalLabel()->getString(), "$650");
  EXPECT_EQ(state.level, 1);
  EXPECT_FALSE(Sonderhal::SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());

  // Level 1: a red diamond straight down pays 900, more than the goal.
  GameLayer* play = afterTwoSeconds<GameLayer>();
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->getGoalLabel()->getString(), "$650");
  EXPECT_TRUE(play->getDynamiteIcons().empty());
  grabStraightDown(play);
  game_->leap(2);
  game_->leap(1);
  EXPECT_EQ(state.money, 900);
  EndLayer* end = runTimerOut(play);
  ASSERT_NE(end, nullptr);
  EXPECT_FALSE(end->isGameOver());
  EXPECT_EQ(state.level, 2);
  EXPECT_EQ(state.money, 900);

  // The shop: a stick and the strength drink, bought with two taps each.
  const int shopLevel = state.level;
  unsigned seed = 1;
  for (;; ++seed) {
    std::srand(seed);
    const auto prices = rollOffers(shopLevel, [] { return std::rand(); });
    if (prices[OfferDynamite] && prices[OfferStrength]) break;
  }
  std::srand(seed);
  ShopLayer* shop = afterTwoSeconds<ShopLayer>();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->getLevelLabel()->getString(), "Level: 2");
  EXPECT_EQ(shop->getMoneyLabel()->getString(), "Money: $900");
  const int spent = shop->getPrice(OfferDynamite) + shop->getPrice(OfferStrength);
  for (int offer : {OfferDynamite, OfferStrength}) {
    for (int tap = 0; tap < 2; ++tap) tapAt(offerTouchPoint(offer, V));
  }
  EXPECT_EQ(state.dynamiteCount, 1);
  EXPECT_EQ(state.strengthDrink, 1);
  EXPECT_EQ(state.money, 900 - spent);
  tapOn(findButton(shop, "next-level.png"));

  // Level 2: its goal, the stick in the top bar, and the drink pulling the large gold twice as fast.
  goal = waitFor<GoalLayer>(0.05);
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->getGoalLabel()->getString(), "$1195");
  play = afterTwoSeconds<GameLayer>();
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->getLevelLabel()->getString(), "2");
  EXPECT_EQ(play->getDynamiteIcons().size(), 1u);
  EXPECT_EQ(state.strengthDrink, 1);
  grabStraightDown(play);
  Item* gold = play->getReeledItem();
  ASSERT_NE(gold, nullptr);
  EXPECT_FLOAT_EQ(gold->getPullSpeed(), 2 * 12 * V.height / 100);
  const float reel = (play->getClaw()->getPosition() - clawPivot(V)).length() / (24 * V.height / 100);
  game_->step(1);
  game_->leap(reel - 0.05f);
  EXPECT_TRUE(play->isClawBusy());
  game_->leap(0.1f);
  EXPECT_FALSE(play->isClawBusy()) << "in at twice the speed";
  EXPECT_EQ(state.money, 900 - spent + 250);

  // The goal missed: game over, the run reset, and home with its music.
  end = runTimerOut(play);
  ASSERT_NE(end, nullptr);
  EXPECT_TRUE(end->isGameOver());
  EXPECT_TRUE(isFreshRun(state));
  ASSERT_NE(afterTwoSeconds<HomeLayer>(), nullptr);
  EXPECT_TRUE(Sonderhal::SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());

  EXPECT_EQ(tiedUpSources(), 0);
  EXPECT_EQ(mirelo::SimpleAudioEngine::sharedEngine()->soundEngine()->sourceTotal(), sources);
  Sonderhal::SimpleAudioEngine::getInstance()->stopBackgroundMusic();
}

}  // namespace
}  // namespace pelvarin::test
