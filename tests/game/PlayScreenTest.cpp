// The play screen end to end on the headless backend: level files written by the test, taps at design
// coordinates, the virtual clock stepped frame by frame (or leapt where only the end of a move matters),
// and the game's state read back. The screen is 1136 x 640, the common phone: the claw reaches 1.1 times
// the height in 2.2 s each way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/EndLayer.h"
#include "game/GameLayer.h"
#include "game/Item.h"
#include "game/ItemKind.h"
#include "game/Nipper.h"
#include "game/OldMan.h"
#include "game/PlayRules.h"
#include "game/Score.h"
#include "game/Singleton.h"
#include "game/Tags.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/scene/ActionManager.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/scene/SpriteFrameCache.h"
#include "mirelo/text/Label.h"
#include "mirelo/ui/ImageView.h"
#include "tests/game/PlayTestSupport.h"
#include "tests/support/AllocationProbe.h"

namespace pelvarin::test {
namespace {

using mirelo::Size;
using mirelo::Vec2;

class PlayScreenTest : public PlayScreenSuite {
 protected:
  static void SetUpTestSuite() { startSuite({1136, 640, 2}); }

  // The label's texts, frame by frame, from its first change until it has stood still for a few frames.
  std::vector<std::string> labelChanges(mirelo::Label* label, int maxFrames = 60) {
    std::vector<std::string> seen;
    std::string last = label->getString();
    int still = 0;
    support::UndrawnFrames undrawn;  // the label's text is read, not its pixels
    for (int i = 0; i < maxFrames && still < 3; ++i) {
      game_->step(1);
      if (label->getString() == last) {
        if (!seen.empty()) ++still;
        continue;
      }
      still = 0;
      seen.push_back(last = label->getString());
    }
    return seen;
  }

  Vec2 pivot() const { return clawPivot(V); }
  static bool showsFrame(mirelo::Sprite* sprite, const char* name) {
    return sprite->getHeldFrame() == mirelo::SpriteFrameCache::getInstance()->getFrame(name);
  }
};

std::vector<std::string> dollars(std::vector<int> amounts) {
  std::vector<std::string> texts;
  for (int a : amounts) texts.push_back("$" + std::to_string(a));
  return texts;
}

// The main road: a tap sends the claw straight down, it grabs the large gold it meets first (though a
// diamond further down comes first in the file), reels it in at 12 hundredths of the height per second while
// the miner pulls, pays 250 through a popup, and the label counts up in tenths.
TEST_F(PlayScreenTest, ATapShootsTheClawWhichGrabsTheFirstThingInReachAndReelsItIn) {
  const int goldY = gridBelowPivot(200);
  GameLayer* layer = play("# a diamond deep down, a large gold above it\r\nkimcuong,336,420\r\nvanglon,336," +
                          std::to_string(goldY) + "\r\n");
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->getItems().size(), 2u);
  Item* gold = layer->getItems().at(1);
  Retained<Item> keep(gold);  // to look at it after the layer has let it go
  EXPECT_EQ(gold->getKind(), LargeGold);
  Nipper* claw = layer->getClaw();
  EXPECT_TRUE(claw->getPosition().equals(pivot()));
  EXPECT_EQ(claw->getRotation(), 0.0f) << "the swing has not moved yet";
  EXPECT_EQ(layer->getMoneyLabel()->getString(), "$0");
  EXPECT_EQ(layer->getGoalLabel()->getString(), "$650");
  EXPECT_EQ(layer->getLevelLabel()->getString(), "1");
  EXPECT_EQ(layer->getTimeLabel()->getString(), "60");

  tapField();
  EXPECT_TRUE(layer->isClawOut());
  EXPECT_TRUE(layer->isClawBusy());
  EXPECT_TRUE(played("dig.mp3"));
  game_->step(1);
  EXPECT_TRUE(showsFrame(layer->getMiner(), "miner-dig-0.png"));

  ASSERT_TRUE(stepUntil([&] { return layer->isHolding(); }, 60));
  // Grabbed on the first frame the claw's top centre came nearer than the two sizes allow.
  const Vec2 at = claw->getPosition();
  const float limit = (claw->getContentSize().width + claw->getContentSize().height +
                       gold->getContentSize().width + gold->getContentSize().height) /
                      4;
  const float perFrame = 0.5f * V.height / 60;
  EXPECT_FLOAT_EQ(at.x, pivot().x);
  EXPECT_LT((at - screenPoint(336, goldY)).length(), limit);
  EXPECT_GT((at - screenPoint(336, goldY)).length(), limit - perFrame - 0.01f);
  EXPECT_EQ(layer->getReeledItem(), gold);
  EXPECT_EQ(gold->getTag(), tags::kHeldItem);
  EXPECT_TRUE(layer->canThrow());
  EXPECT_TRUE(played("normal-value.mp3"));
  EXPECT_TRUE(isSounding(layer->getPullSoundId()));
  EXPECT_TRUE(isLooping(layer->getPullSoundId()));
  EXPECT_TRUE(claw->getLeftHook()->isVisible());
  EXPECT_FALSE(claw->getClosedHook()->isVisible());
  const float hang = 0.5f * gold->getContentSize().height + 0.4f * claw->getContentSize().height;
  EXPECT_TRUE(gold->getPosition().equals(at + Vec2(0, -hang)));

  // The reel takes the distance over the pull speed (12 hundredths of the height a second), counted from
  // the frame after the grab (a move's first frame shows its start).
  const float reel = (at - pivot()).length() / (12 * V.height / 100);
  game_->step(1);
  game_->leap(reel - 0.05f);
  EXPECT_TRUE(layer->isClawBusy());
  EXPECT_FALSE(showsFrame(layer->getMiner(), "miner-pull-0.png")) << "pulling";
  int frames = 0;
  while (layer->isClawBusy() && frames < 10) {
    game_->step(1);
    ++frames;
  }
  EXPECT_GE(frames, 3);
  EXPECT_LE(frames, 4);
  EXPECT_EQ(Singleton::getInstance().money, 250);
  EXPECT_TRUE(played("score2.mp3"));
  EXPECT_FALSE(isSounding(layer->getPullSoundId()));
  EXPECT_TRUE(showsFrame(layer->getMiner(), "miner-pull-0.png"));
  EXPECT_TRUE(layer->isClawOut()) << "paying out";
  Score* popup = game_->find<Score>();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->getLabel()->getString(), "+250");
  EXPECT_EQ(layer->getMoneyLabel()->getString(), "$0") << "the label waits for the popup";

  // Half a second after the arrival the claw rests and swings again, and the gold is gone.
  game_->leap(1.3f);
  EXPECT_FALSE(layer->isClawOut());
  EXPECT_TRUE(claw->getPosition().equals(pivot()));
  EXPECT_TRUE(claw->getClosedHook()->isVisible());
  EXPECT_EQ(layer->getItems().size(), 1u);
  EXPECT_EQ(gold->getParent(), nullptr);
  EXPECT_EQ(layer->getMoneyLabel()->getString(), "$0");

  EXPECT_EQ(labelChanges(layer->getMoneyLabel()), dollars({25, 50, 75, 100, 125, 150, 175, 200, 225, 250}));
  EXPECT_EQ(game_->find<Score>(), nullptr) << "the popup removed itself on arrival";
}

// The swing's angle at the tap is the shot's: the claw leaves along it at half the height a second, turns
// at 1.1 times the height and comes back empty, then swings again.
TEST_F(PlayScreenTest, AShotFollowsTheClawsAngleAndAnEmptyClawComesBackToSwing) {
  GameLayer* layer = play("# nothing down there\n");
  ASSERT_NE(layer, nullptr);
  Nipper* claw = layer->getClaw();
  game_->step(30);
  const float angle = claw->getRotation();
  // 29 frames of swinging (the first shows the start): 75 degrees a second towards either side.
  EXPECT_NEAR(std::fabs(angle), 75.0f * 29 / 60, 0.01f);

  tapField();
  game_->step(1);  // a move's first frame shows its start
  game_->leap(0.5);
  const float a = angle * 3.1415927f / 180;
  const Vec2 way(-std::sin(a), -std::cos(a));
  EXPECT_NEAR(claw->getPositionX(), pivot().x + 0.25f * V.height * way.x, 0.01f);
  EXPECT_NEAR(claw->getPositionY(), pivot().y + 0.25f * V.height * way.y, 0.01f);
  EXPECT_EQ(claw->getRotation(), angle) << "the swing stopped";
  EXPECT_EQ(layer->getRope()->getRotation(), angle);
  EXPECT_TRUE(layer->getRope()->getPosition().equals(claw->getPosition())) << "the rope's end goes along";

  game_->leap(1.7f);
  EXPECT_NEAR(claw->getPositionX(), pivot().x + 1.1f * V.height * way.x, 0.01f);
  EXPECT_NEAR(claw->getPositionY(), pivot().y + 1.1f * V.height * way.y, 0.01f);
  EXPECT_TRUE(layer->isClawOut());

  game_->leap(2.2f);
  EXPECT_FALSE(layer->isClawOut());
  EXPECT_FALSE(layer->isClawBusy());
  EXPECT_FALSE(layer->isHolding());
  EXPECT_TRUE(claw->getPosition().equals(pivot()));
  EXPECT_EQ(claw->getRotation(), 0.0f);
  game_->step(2);
  EXPECT_NE(claw->getRotation(), 0.0f) << "swinging again";
}

// A mouse walking above the claw spoils the whole shot, even for things the claw reaches later; one below
// it is grabbed like anything else, and stops walking.
TEST_F(PlayScreenTest, AMouseAboveTheClawSpoilsTheShotAndOneBelowIsGrabbed) {
  const struct {
    float above;  // the mouse's height over the claw's top centre
    bool grabbed;
  } cases[] = {{8, false}, {-8, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.above);
    const int diamondY = gridBelowPivot(300);
    GameLayer* layer = play("mouse1,40,400\nkimcuong,336," + std::to_string(diamondY) + "\n");
    ASSERT_NE(layer, nullptr);
    Item* mouse = layer->getItems().at(0);
    Item* diamond = layer->getItems().at(1);
    mouse->stopActionByTag(tags::kWalk);
    tapField();
    game_->step(1);
    game_->leap(0.3);
    const Vec2 claw = layer->getClaw()->getPosition();
    mouse->setPosition(claw + Vec2(0, c.above));
    game_->step(1);
    EXPECT_EQ(layer->isHolding(), c.grabbed);
    EXPECT_EQ(layer->isMouseSkip(), !c.grabbed);
    if (c.grabbed) {
      EXPECT_EQ(layer->getReeledItem(), mouse);
      EXPECT_EQ(mouse->getRotation(), 0.0f);
      EXPECT_TRUE(played("low-value.mp3"));
      continue;
    }
    // Through the diamond's reach frame by frame: it stays where it is, and the claw comes back empty.
    mouse->setPosition(screenPoint(40, 400));
    game_->leap(0.35f);
    for (int i = 0; i < 30; ++i) game_->step(1);
    EXPECT_FALSE(layer->isHolding());
    EXPECT_TRUE(diamond->getPosition().equals(screenPoint(336, diamondY)));
    game_->leap(3.5f);
    EXPECT_FALSE(layer->isClawBusy());
    EXPECT_EQ(layer->getItems().size(), 2u);
    // The next shot is a new one.
    tapField();
    EXPECT_FALSE(layer->isMouseSkip());
  }
}

// What hangs on the claw: on the side it leans to, with the matching open hook; gold, rocks and skulls take
// its angle, mice and bones hang straight.
TEST_F(PlayScreenTest, GrabbedThingsHangToTheSideTheClawLeansTo) {
  const struct {
    const char* name;
    float angle;
    bool rotates;
  } cases[] = {{"xuonglon", -30, true},
               {"vangnho", 30, true},
               {"danho", -30, true},
               {"xuongnho", 30, false},
               {"mouse2", -30, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Right at the resting claw: grabbed as soon as the reach test runs.
    GameLayer* layer = play(std::string(c.name) + ",336,80\n");
    ASSERT_NE(layer, nullptr);
    Nipper* claw = layer->getClaw();
    claw->stopActionByTag(tags::kSwing);
    claw->setRotation(c.angle);
    ASSERT_TRUE(stepUntil([&] { return layer->isHolding(); }, 3));
    Item* item = layer->getReeledItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(claw->getRightHook()->isVisible(), c.angle < 0);
    EXPECT_EQ(claw->getLeftHook()->isVisible(), c.angle >= 0);
    const Vec2 offset = item->getPosition() - claw->getPosition();
    EXPECT_EQ(offset.x > 0, c.angle < 0);
    EXPECT_LT(offset.y, 0.0f);
    EXPECT_EQ(item->getRotation(), c.rotates ? c.angle : 0.0f);
  }
}

// A tap shoots only a resting claw: not while it is out, reeling, paying out or paused, and not right after
// it grabbed something within reach of its resting place.
TEST_F(PlayScreenTest, ATapShootsOnlyAClawAtRest) {
  GameLayer* layer = play("vangnho,336," + std::to_string(gridBelowPivot(120)) + "\n");
  ASSERT_NE(layer, nullptr);
  auto shoots = [&] {
    forgetSounds();
    tapField();
    return played("dig.mp3");
  };
  EXPECT_TRUE(shoots()) << "at rest";
  game_->step(1);
  EXPECT_FALSE(shoots()) << "out";
  ASSERT_TRUE(stepUntil([&] { return layer->isHolding(); }, 60));
  EXPECT_FALSE(shoots()) << "reeling";
  ASSERT_TRUE(stepUntil([&] { return !layer->isClawBusy(); }, 90));
  EXPECT_TRUE(layer->isClawOut());
  EXPECT_FALSE(shoots()) << "paying out";
  game_->leap(0.5);
  ASSERT_FALSE(layer->isClawOut());
  layer->setPaused(true);
  EXPECT_FALSE(shoots()) << "paused";
  layer->setPaused(false);
  game_->tap({0.5f * V.width, 0.79f * V.height});  // above the field
  EXPECT_FALSE(layer->isClawOut()) << "the ledge";
  EXPECT_TRUE(shoots()) << "at rest again";

  // A thing within reach of the resting claw is grabbed at once: the claw is busy from that frame on.
  layer = play("kimcuong,336,80\n");
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(stepUntil([&] { return layer->isHolding(); }, 3));
  EXPECT_TRUE(layer->isClawBusy());
  EXPECT_FALSE(shoots()) << "grabbed at rest";
}

// The label counts up in tenths of the gain every frame once the popup has arrived, with the remainder as
// an eleventh step; below 10 it climbs by one. Two popups in flight each go on arrival.
TEST_F(PlayScreenTest, TheMoneyLabelCountsUpFromThePopupsArrival) {
  GameLayer* layer = play("# empty\n");
  ASSERT_NE(layer, nullptr);
  const struct {
    int from, gain;
    std::vector<int> shown;
  } cases[] = {
      {0, 250, {25, 50, 75, 100, 125, 150, 175, 200, 225, 250}},
      {100, 11, {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111}},
      {100, 7, {107}},
      {0, 123, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 22, 34, 46, 58, 70, 82, 94, 106, 118, 123}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    Singleton::getInstance().money = c.from;
    layer->collectItem(SmallGold, c.gain);
    EXPECT_EQ(Singleton::getInstance().money, c.from + c.gain);
    game_->step(1);
    game_->leap(1.3f);
    EXPECT_NE(game_->find<Score>(), nullptr) << "still flying";
    EXPECT_EQ(labelChanges(layer->getMoneyLabel()), dollars(c.shown));
    EXPECT_EQ(game_->find<Score>(), nullptr);
  }
  layer->collectItem(SmallGold, 40);
  game_->step(10);
  layer->collectItem(SmallGold, 60);
  game_->step(1);
  game_->leap(1.45f);
  EXPECT_EQ(game_->find<Score>(), nullptr);
  labelChanges(layer->getMoneyLabel());
  EXPECT_EQ(layer->getMoneyLabel()->getString(), "$223");
}

// A lucky bag draws rand() mod 8: 4 gives a stick of dynamite that flies to the icon row, 3 gives strength
// for the rest of the level and a sign for a second, anything else pays its value.
TEST_F(PlayScreenTest, ALuckyBagGivesDynamiteStrengthOrMoney) {
  auto seedFor = [](int k) {
    for (unsigned seed = 1;; ++seed) {
      std::srand(seed);
      if (std::rand() % 8 == k) return seed;
    }
  };
  for (int k : {4, 3, 0, 7}) {
    SCOPED_TRACE(k);
    GameLayer* layer = play("# empty\n");
    ASSERT_NE(layer, nullptr);
    Singleton& state = Singleton::getInstance();
    state.money = 10;
    state.dynamiteCount = 2;
    state.luckyStrength = 0;
    layer->getMiner()->stopAllActions();
    forgetSounds();
    std::srand(seedFor(k));
    layer->collectItem(LuckyBag, 123);
    const LuckyBagOutcome outcome = luckyBagOutcome(k);
    EXPECT_EQ(state.dynamiteCount, outcome == LuckyBagOutcome::Dynamite ? 3 : 2);
    EXPECT_EQ(state.luckyStrength, outcome == LuckyBagOutcome::Strength ? 1 : 0);
    EXPECT_EQ(state.money, outcome == LuckyBagOutcome::Money ? 133 : 10);
    EXPECT_EQ(played("score2.mp3"), outcome == LuckyBagOutcome::Money);
    EXPECT_EQ(game_->find<Score>() != nullptr, outcome == LuckyBagOutcome::Money);
    if (outcome == LuckyBagOutcome::Dynamite) {
      ASSERT_EQ(layer->getDynamiteIcons().size(), 1u) << "one new icon; the row was built before";
      mirelo::Sprite* icon = layer->getDynamiteIcons().at(0);
      EXPECT_TRUE(icon->getPosition().equals(dynamiteIconEntry(V)));
      EXPECT_EQ(icon->getRotation(), 20.0f);
      game_->step(1);
      game_->leap(0.5);
      EXPECT_TRUE(icon->getPosition().equals(dynamiteIconPosition(0, V)));
    }
    if (outcome == LuckyBagOutcome::Strength) {
      game_->step(1);
      EXPECT_TRUE(showsFrame(layer->getMiner(), "miner-strong-0.png"));
      const size_t children = layer->getChildrenCount();
      game_->leap(1.0);
      EXPECT_EQ(layer->getChildrenCount(), children - 1) << "the sign shows for a second";
      EXPECT_TRUE(showsFrame(layer->getMiner(), "miner-pull-0.png"));
    }
  }
}

// The timer ticks once a second; at 9 the warning plays and the label turns red; the level ends on the
// 61st tick, passed when the money meets the goal exactly, with the run's state changed as a level end does.
TEST_F(PlayScreenTest, TheLevelEndsOnTheSixtyFirstTick) {
  const struct {
    int money;
    bool passed;
  } cases[] = {{2010, true}, {2009, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.money);
    Singleton& state = Singleton::getInstance();
    state.money = c.money;
    state.dynamiteCount = 2;
    state.strengthDrink = state.luckyStrength = state.luckyClover = state.rockBook = state.diamondPolish = 1;
    GameLayer* layer = play("# empty\n", 3);
    ASSERT_NE(layer, nullptr);
    forgetSounds();
    EXPECT_EQ(layer->getGoal(), 2010);
    EXPECT_EQ(layer->getGoalLabel()->getString(), "$2010");
    EXPECT_EQ(layer->getLevelLabel()->getString(), "3");
    layer->retain();

    // What each tick showed, looked at once the output is no longer captured (failures print there too).
    struct Tick {
      int left;
      std::string text;
      bool red, warned, warningSounds;
    };
    std::vector<Tick> ticks;
    testing::internal::CaptureStdout();
    while (!layer->isLeaving() && ticks.size() < 70) {
      const int before = layer->getTimeLeft();
      game_->leap(1.0);
      if (layer->getTimeLeft() == before) continue;  // a timer's first frame only starts its count
      ticks.push_back({layer->getTimeLeft(), layer->getTimeLabel()->getString(),
                       layer->getTimeLabel()->getColor() == mirelo::ColorRGB::RED,
                       played("last-10s-sound.wav"), isSounding(layer->getWarningSoundId())});
    }
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(ticks.size(), 61u);
    for (int i = 0; i < 60; ++i) {
      const Tick& t = ticks[i];
      SCOPED_TRACE(t.left);
      EXPECT_EQ(t.left, 59 - i);
      EXPECT_EQ(t.text, std::to_string(t.left));
      EXPECT_EQ(t.red, t.left <= 9);
      EXPECT_EQ(t.warned, t.left <= 9);
      if (t.left == 9) EXPECT_TRUE(t.warningSounds);
    }
    EXPECT_NE(out.find("Game ended\n"), std::string::npos);
    EXPECT_EQ(state.level, c.passed ? 4 : 1);
    EXPECT_EQ(state.money, c.passed ? 2010 : 0);
    EXPECT_EQ(state.dynamiteCount, c.passed ? 2 : 0);
    EXPECT_EQ(
        state.strengthDrink + state.luckyStrength + state.luckyClover + state.rockBook + state.diamondPolish,
        0);
    // Ended within a frame's update, the level-end screen lands in that same frame.
    EndLayer* end = game_->find<EndLayer>();
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->isGameOver(), !c.passed);
    EXPECT_EQ(game_->find<GameLayer>(), nullptr);
    layer->release();
  }
}

// Ended between frames (as a button ends it), the scene that replaces the level lands only after one more
// frame's update. In that frame the old screen must not grab (a pull sound nobody stops) nor pay (money after
// the reset).
TEST_F(PlayScreenTest, NothingMoreHappensOnAPlayScreenThatHasEnded) {
  const struct {
    const char* what;
    bool grabFirst;  // else the grab would come in the frame after the end
  } cases[] = {{"a grab in the last frame", false}, {"an arrival in the last frame", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameLayer* layer = play("vangnho,336,80\n");  // at the resting claw
    ASSERT_NE(layer, nullptr);
    layer->retain();
    game_->step(1);  // the reach test's first frame only starts its timer
    if (c.grabFirst) {
      game_->step(1);
      ASSERT_TRUE(layer->isHolding());
      ASSERT_TRUE(isSounding(layer->getPullSoundId()));
    }
    const unsigned pull = layer->getPullSoundId();
    layer->finishLevel();
    EXPECT_FALSE(isSounding(pull));
    game_->step(1);
    EXPECT_EQ(Singleton::getInstance().money, 0);
    EXPECT_EQ(layer->isHolding(), c.grabFirst);
    EXPECT_FALSE(isSounding(layer->getPullSoundId()));
    EXPECT_FALSE(played("score2.mp3"));
    EXPECT_NE(game_->find<EndLayer>(), nullptr);
    layer->release();
  }
}

// A blast that takes the thing on the claw: while it is reeled in, the claw lets go and comes back empty
// and nothing is paid; during the pay-out, the reset that follows must not touch it again.
TEST_F(PlayScreenTest, ABlastTakingTheThingOnTheClawLeavesTheClawSafe) {
  GameLayer* layer = play("vangnho,336," + std::to_string(gridBelowPivot(150)) + "\n");
  ASSERT_NE(layer, nullptr);
  tapField();
  ASSERT_TRUE(stepUntil([&] { return layer->isHolding(); }, 60));
  Item* gold = layer->getReeledItem();
  const unsigned pull = layer->getPullSoundId();
  layer->removeItem(gold);
  EXPECT_TRUE(layer->getItems().empty());
  EXPECT_EQ(layer->getReeledItem(), nullptr);
  game_->step(1);
  game_->leap(0.6f);
  EXPECT_FALSE(layer->isClawBusy());
  EXPECT_FALSE(layer->isClawOut());
  EXPECT_FALSE(layer->canThrow());
  EXPECT_FALSE(isSounding(pull));
  EXPECT_TRUE(layer->getClaw()->getPosition().equals(pivot()));
  game_->leap(3);
  EXPECT_EQ(Singleton::getInstance().money, 0);
  EXPECT_FALSE(played("score2.mp3"));

  layer = play("vangnho,336,80\n");
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(stepUntil([&] { return layer->isHolding() && !layer->isClawBusy(); }, 4));
  ASSERT_TRUE(layer->isClawOut()) << "paying out";
  layer->removeItem(layer->getItems().at(0));
  game_->leap(0.6f);
  EXPECT_FALSE(layer->isClawOut());
  EXPECT_EQ(Singleton::getInstance().money, 50);
}

// Each kind as the level file names it: its size in 1920ths of the width, its image at the middle, its
// value and speed; mice animate and keep their size when they turn.
TEST_F(PlayScreenTest, EveryKindIsBuiltFromItsRow) {
  GameLayer* layer = play("# empty\n");
  ASSERT_NE(layer, nullptr);
  const float unit = V.width / 1920;
  for (int kind = 1; kind <= 15; ++kind) {
    const KindInfo* info = kindInfo(kind);
    if (!info) continue;
    SCOPED_TRACE(kind);
    Item* item = Item::create(kind, {300, 300});
    ASSERT_NE(item, nullptr);
    layer->addChild(item);  // its actions end with the screen
    if (isMouse(kind)) {
      EXPECT_EQ(item->getImage(), nullptr);
      EXPECT_FLOAT_EQ(item->getScaleY(), mouseScale(V));
      continue;
    }
    EXPECT_FLOAT_EQ(item->getContentSize().width, info->width * unit);
    EXPECT_FLOAT_EQ(item->getContentSize().height, info->height * unit);
    ASSERT_NE(item->getImage(), nullptr);
    EXPECT_EQ(item->getImage()->getTextureName(), info->image);
    EXPECT_GT(item->getImage()->getImageTextureSize().width, 0) << "the image file is there";
    EXPECT_TRUE(item->getImage()->getPosition().equals({info->width * unit / 2, info->height * unit / 2}));
    EXPECT_FLOAT_EQ(item->getImage()->getScaleX(), V.height / 1080);
    if (kind == LuckyBag) {
      EXPECT_GE(item->getValue(), 1);
      EXPECT_LE(item->getValue(), 800);
      EXPECT_GE(item->getPullSpeed(), 6 * V.height / 100);
      EXPECT_LT(item->getPullSpeed(), 30 * V.height / 100 + 1);
    } else {
      EXPECT_EQ(item->getValue(), info->value);
      EXPECT_FLOAT_EQ(item->getPullSpeed(), (kind == Tnt ? 50 : info->pullSpeedInHeights) * V.height / 100);
    }
  }

  // A mouse whose first draw is even starts facing left; either way it turns at the end of its first leg
  // at its own size.
  const float b = mouseScale(V);
  for (unsigned seed : {2u, 3u, 5u, 8u}) {
    std::srand(seed);
    const bool even = std::rand() % 2 == 0;
    const int speedDraw = std::rand();
    std::srand(seed);
    Item* mouse = Item::create(Mouse, {500, 300});
    ASSERT_NE(mouse, nullptr);
    layer->addChild(mouse);
    EXPECT_FLOAT_EQ(mouse->getScaleX(), even ? -b : b) << seed;
    game_->step(2);
    EXPECT_GT(mouse->getContentSize().width, 0) << "showing its frames";
    const float speed = mouseWalkSpeed(speedDraw, V.height);
    game_->leap(0.25f * V.width / speed + 0.25f);  // pausing at the end of the leg
    EXPECT_NEAR(mouse->getPositionX(), 500 + (even ? -0.25f : 0.25f) * V.width, 0.01f) << seed;
    EXPECT_FLOAT_EQ(mouse->getScaleX(), even ? -b : b) << seed;
    game_->leap(0.5f);
    EXPECT_FLOAT_EQ(mouse->getScaleX(), even ? b : -b) << seed;
    EXPECT_FLOAT_EQ(mouse->getScaleY(), b) << seed;
  }
}

// The top bar on opening: the backgrounds of the level's last digit, one icon per stick carried.
TEST_F(PlayScreenTest, TheScreenOpensWithTheLevelsBackgroundAndTheSticksCarried) {
  const struct {
    int level;
    const char* background;
  } cases[] = {{10, "bg0.jpg"}, {13, "bg3.jpg"}};
  for (const auto& c : cases) {
    Singleton::getInstance().dynamiteCount = 12;
    GameLayer* layer = play("# empty\n", c.level);
    ASSERT_NE(layer, nullptr);
    auto* background = dynamic_cast<mirelo::ui::ImageView*>(layer->getChildren().at(0));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getTextureName(), c.background);
    ASSERT_EQ(layer->getDynamiteIcons().size(), 12u);
    EXPECT_NEAR(layer->getDynamiteIcons().at(0)->getPositionX() * 1920 / V.width, 1100, 1e-3);
    EXPECT_NEAR(layer->getDynamiteIcons().at(11)->getPositionX() * 1920 / V.width, 1320, 1e-3);
  }
  // A level without a file is an empty field that still runs its time.
  GameLayer* layer = playLevel(999);
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(layer->getItems().empty());
  game_->leap(1);
  game_->leap(1);
  EXPECT_EQ(layer->getTimeLeft(), 59);
}

// The bundled levels: each line reads, and every thing shows its image or, for mice, its frames.
TEST_F(PlayScreenTest, EveryBundledLevelLoadsWhole) {
  mirelo::FileUtils::getInstance()->setSearchPaths({});
  int levels = 0;
  for (int level = 1;; ++level) {
    const std::string path =
        mirelo::FileUtils::getInstance()->resolvePath("level" + std::to_string(level) + ".txt");
    if (path.empty()) break;
    SCOPED_TRACE(path);
    ++levels;
    const std::string text = mirelo::FileUtils::getInstance()->readTextFile(path);
    int lines = 0;
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      if (end > start && text[start] != '#') ++lines;
      start = end + 1;
    }
    GameLayer* layer = playLevel(level);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(static_cast<int>(layer->getItems().size()), lines) << "no line skipped";
    for (Item* item : layer->getItems()) {
      if (isMouse(item->getKind())) {
        EXPECT_GT(item->getActionManager()->getNumberOfRunningActionsInTarget(item), 0u);
        continue;
      }
      ASSERT_NE(item->getImage(), nullptr);
      EXPECT_GT(item->getImage()->getImageTextureSize().width, 0) << item->getImage()->getTextureName();
    }
  }
  EXPECT_GE(levels, 30);
  for (const char* frame :
       {"Pet_Move_0.png", "Pet_Move_1.png", "Pet_Diamond_Move_0.png", "Pet_Diamond_Move_1.png"})
    EXPECT_NE(mirelo::SpriteFrameCache::getInstance()->getFrame(frame), nullptr) << frame;
}

// Once the screen has run for a while, a frame of it (the claw swinging, mice walking, the clock counting
// down) allocates nothing in the game's or the engine's code: what a frame needs is kept from one to the
// next. The GL driver's allocations are its own and counted apart.
TEST_F(PlayScreenTest, ASteadyFrameAllocatesNothingOfTheGamesOwn) {
  if (!support::AllocationProbe::available()) GTEST_SKIP() << "no allocation hooks in this build";
  GameLayer* layer = play("mouse1,40,400\nmouse2,600,300\nvangnho,336,420\ndalon,120,200\n");
  ASSERT_NE(layer, nullptr);
  for (int i = 0; i < 90; ++i) game_->step(1);
  const int timeLeft = layer->getTimeLeft();
  {
    support::AllocationProbe probe(true);
    // One second and a bit, frame by frame, each drawn: the clock's label changes once.
    for (int i = 0; i < 70; ++i) game_->step(1);
    probe.stop();
    EXPECT_EQ(probe.programAllocations(), 0u) << "allocated at:\n" << probe.programSites();
    EXPECT_GT(probe.driverAllocations(), 0u) << "the frames were drawn";
  }
  EXPECT_EQ(layer->getTimeLeft(), timeLeft - 1);
  // The probe does see the program's own allocations.
  support::AllocationProbe control(true);
  void* volatile block = std::malloc(64);
  std::free(block);
  control.stop();
  EXPECT_EQ(control.programAllocations(), 1u);
}

}  // namespace
}  // namespace pelvarin::test
