// The play screen on each screen class the game tells apart, from its visible size alone: the top bar's
// font size and positions, the claw's reach and speed, the hooks and the popup's font.
#include <gtest/gtest.h>

#include <string>

#include "game/GameLayer.h"
#include "game/ItemKind.h"
#include "game/Nipper.h"
#include "game/PlayRules.h"
#include "game/Score.h"
#include "game/Singleton.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/text/Label.h"
#include "mirelo/ui/Button.h"
#include "mirelo/ui/ImageView.h"
#include "tests/support/GameDriver.h"

namespace pelvarin {
namespace {

using mirelo::Size;
using mirelo::Vec2;

// What the play screen looks like on one screen class.
struct ScreenClass {
  support::GameDriver::Screen screen;
  int fontSize;                           // the label's font is made at the whole size (44.8 makes 44)
  float money, goal, level, time, pause;  // x in 1920ths of the width
  float reach;                            // in heights; half a height a second
  float hook;                             // the open hooks' offset, in 1920ths of the width
  int popupFont;
};

const ScreenClass kScreenClasses[] = {
    {{1136, 640, 2}, 28, 98, 276, 1730, 1848, 1574, 1.1f, 6, 30},
    {{960, 640, 2}, 28, 120, 328, 1694, 1836, 1510, 1.0f, 8.5f, 30},
    {{2048, 1536, 2}, 56, 130, 368, 1670, 1826, 1462, 1.0f, 8.5f, 60},
    {{1024, 768, 1}, 28, 130, 368, 1670, 1826, 1462, 1.0f, 8.5f, 30},
    {{2208, 1242, 3}, 44, 98, 276, 1730, 1848, 1574, 1.1f, 6, 48},
};

// One case a screen class: each is a launch of its own at that size.
class PlayScreenClassTest : public ::testing::TestWithParam<ScreenClass> {};

TEST_P(PlayScreenClassTest, TheTopBarTheClawAndThePopupFollowTheScreenClass) {
  const ScreenClass& c = GetParam();
  Singleton::getInstance().resetRun();
  Singleton::getInstance().level = 999;  // no such level: an empty field
  support::GameDriver game;
  ASSERT_TRUE(game.start(c.screen, [] { return GameLayer::createScene(); }));
  GameLayer* layer = game.find<GameLayer>();
  ASSERT_NE(layer, nullptr);
  const Size V = game.visibleSize();
  ASSERT_EQ(V.width, c.screen.width);
  ASSERT_EQ(V.height, c.screen.height);
  const float unit = V.width / 1920;

  const struct {
    mirelo::Node* node;
    float x;
  } placed[] = {{layer->getMoneyLabel(), c.money},
                {layer->getGoalLabel(), c.goal},
                {layer->getLevelLabel(), c.level},
                {layer->getTimeLabel(), c.time}};
  for (const auto& p : placed) {
    EXPECT_NEAR(p.node->getPositionX() / unit, p.x, 1e-3);
    EXPECT_NEAR(p.node->getPositionY(), V.height * (1 - 92.0f / 1080), 1e-3);
  }
  EXPECT_EQ(layer->getMoneyLabel()->getTtfConfig().fontSize, c.fontSize);
  EXPECT_EQ(layer->getTimeLabel()->getTtfConfig().fontSize, c.fontSize);
  ASSERT_NE(layer->getPauseButton(), nullptr);
  EXPECT_NEAR(layer->getPauseButton()->getPositionX() / unit, c.pause, 1e-3);
  EXPECT_NEAR(layer->getPauseButton()->getPositionY(), V.height * 970 / 1080, 1e-3);

  Nipper* claw = layer->getClaw();
  const float middle = claw->getContentSize().width / 2;
  EXPECT_NEAR(claw->getLeftHook()->getPositionX() - middle, c.hook * unit, 1e-3);
  EXPECT_NEAR(middle - claw->getRightHook()->getPositionX(), c.hook * unit, 1e-3);

  // Straight down from the resting claw: half a height a second, turning at the reach.
  const Vec2 pivot = clawPivot(V);
  game.tap({0.5f * V.width, 0.3f * V.height});
  ASSERT_TRUE(layer->isClawOut());
  game.step(1);
  game.leap(0.5);
  EXPECT_NEAR(claw->getPositionY(), pivot.y - 0.25f * V.height, 0.01f);
  game.leap(2 * c.reach - 0.5f);
  EXPECT_NEAR(claw->getPositionY(), pivot.y - c.reach * V.height, 0.01f);
  EXPECT_NEAR(claw->getPositionX(), pivot.x, 0.01f);

  layer->collectItem(Diamond, 600);
  Score* popup = game.find<Score>();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->getLabel()->getString(), "+600");
  EXPECT_EQ(popup->getLabel()->getTtfConfig().fontSize, c.popupFont);
  const int side = static_cast<int>(2 * (V.width / 1920 * 10));
  EXPECT_EQ(popup->getContentSize().width, side);
}

INSTANTIATE_TEST_SUITE_P(EveryScreenClass, PlayScreenClassTest, ::testing::ValuesIn(kScreenClasses),
                         [](const auto& info) {
                           return std::to_string(info.param.screen.width) + "x" +
                                  std::to_string(info.param.screen.height);
                         });

// The popup's square and the label at its middle, halved in whole pixels.
TEST(ScreenClassTest, APopupIsASquareWithItsLabelInTheMiddle) {
  support::GameDriver game;
  ASSERT_TRUE(game.start({960, 640, 2}, [] { return mirelo::Scene::create(); }));
  const struct {
    float size;
    float side, middle;
  } cases[] = {{10.4f, 20, 10}, {10.7f, 21, 10}, {5, 10, 5}};
  for (const auto& c : cases) {
    Score* popup = Score::create(600, c.size);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getContentSize().width, c.side) << c.size;
    EXPECT_EQ(popup->getContentSize().height, c.side) << c.size;
    EXPECT_TRUE(popup->getLabel()->getPosition().equals({c.middle, c.middle})) << c.size;
    EXPECT_EQ(popup->getLabel()->getColor(), mirelo::ColorRGB::YELLOW);
  }
}

}  // namespace
}  // namespace pelvarin
