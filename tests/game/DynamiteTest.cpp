// Dynamite and TNT on the play screen, end to end on the headless backend: sticks thrown by taps on the
// dynamite area at whatever the claw holds, TNT crates that blow up where they lie and set each other off.
// The screen is 1136 x 640: half its height, a blast's reach, is 320 pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/Blast.h"
#include "game/GameLayer.h"
#include "game/Item.h"
#include "game/ItemKind.h"
#include "game/Nipper.h"
#include "game/PlayRules.h"
#include "game/Singleton.h"
#include "mirelo/scene/SpriteFrameCache.h"
#include "tests/game/ScreenTestSupport.h"

namespace pelvarin::test {
namespace {

using mirelo::Size;
using mirelo::Vec2;

class DynamiteTest : public PlayScreenSuite {
 protected:
  static void SetUpTestSuite() { startSuite({1136, 640, 2}); }
  void TearDown() override {
    EXPECT_EQ(tiedUpSources(), 0) << "no effect left paused or looping";
    PlayScreenSuite::TearDown();
  }

  void tapDynamite() {
    const mirelo::Rect area = dynamiteArea(V);
    game_->tap(area.origin + Vec2(area.size.width / 2, area.size.height / 2));
    game_->step(1);
  }
  // The explosions on the layer now, found by the frames they show.
  std::vector<mirelo::Sprite*> blasts(GameLayer* layer) {
    std::vector<mirelo::Sprite*> found;
    for (mirelo::Node* child : layer->getChildren()) {
      auto* sprite = dynamic_cast<mirelo::Sprite*>(child);
      if (!sprite || !sprite->getHeldFrame()) continue;
      for (int i = 0; i <= 11; ++i)
        if (sprite->getHeldFrame() ==
            mirelo::SpriteFrameCache::getInstance()->getFrame("MinNo-" + std::to_string(i) + ".png"))
          found.push_back(sprite);
    }
    return found;
  }
  // Frames stepped until the condition holds (-1 when it does not within the limit). A move of t seconds
  // begun by a tap or by the end of another action ends ceil(60 t) frames later; one begun by the
  // per-frame reach test (a grab) starts counting a frame later. The frames are left undrawn, as stepUntil
  // leaves them.
  template <class Condition>
  int framesUntil(Condition condition, int maxFrames = 240) {
    support::UndrawnFrames undrawn;
    for (int frames = 0; frames <= maxFrames; ++frames) {
      if (condition()) return frames;
      game_->step(1);
    }
    return -1;
  }
  static int framesFor(float seconds) { return static_cast<int>(std::ceil(seconds * 60 - 1e-3f)); }
  Vec2 pivot() const { return clawPivot(V); }
  static bool has(GameLayer* layer, Item* item) { return layer->getItems().contains(item); }
};

// A tap on the dynamite area spends a stick only while a thing other than TNT hangs on the claw. The stick
// flies 0.3 s to where the claw was, the thing is gone with nothing paid, and the claw comes back empty in
// 0.6 s; a second stick still on its way when the first lands finds nothing but sends the claw back again.
TEST_F(DynamiteTest, SticksBlowUpWhatHangsOnTheClaw) {
  const struct {
    const char* what;
    int sticks;        // carried into the level
    const char* held;  // on the claw when the taps come ("" for nothing)
    int throws;        // taps, a fifth of a second apart
    int sticksLeft;
  } cases[] = {{"no icons", 0, "vanglon", 1, 0},         {"nothing on the claw", 2, "", 1, 2},
               {"only TNT on the claw", 2, "tnt", 1, 2}, {"one stick", 2, "vanglon", 1, 1},
               {"two quick throws", 3, "vanglon", 2, 1}, {"the last stick", 1, "vanglon", 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Singleton& state = Singleton::getInstance();
    state.money = 0;
    state.dynamiteCount = c.sticks;
    const std::string held = c.held;
    GameLayer* layer =
        play(held.empty() ? "# nothing\n" : held + ",336," + std::to_string(gridBelowPivot(200)) + "\n");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getDynamiteIcons().size(), static_cast<size_t>(c.sticks));
    Retained<Item> thing(held.empty() ? nullptr : layer->getItems().at(0));
    if (thing) {
      tapField();
      ASSERT_TRUE(stepUntil([&] { return layer->isHolding(); }, 60));
    }
    forgetSounds();
    const Vec2 clawAtThrow = layer->getClaw()->getPosition();
    tapDynamite();
    if (c.throws == 2) {
      game_->step(11);
      tapDynamite();
    }
    const int spent = c.sticks - c.sticksLeft;
    EXPECT_EQ(layer->getDynamiteIcons().size(), static_cast<size_t>(c.sticksLeft));
    EXPECT_EQ(state.dynamiteCount, c.sticksLeft);
    EXPECT_EQ(played("explosive.mp3"), spent > 0);

    if (spent == 0) {
      // Nothing thrown: what was on the claw comes up as it would have.
      game_->leap(5);
      EXPECT_FALSE(layer->isClawBusy());
      if (held != "tnt") EXPECT_TRUE(blasts(layer).empty());
      if (thing) EXPECT_EQ(state.money, thing->getBaseValue());
      game_->leap(1);
      continue;
    }
    // The first stick lands 0.3 s after it was thrown, where the claw was then.
    const int flown = framesUntil([&] { return !has(layer, thing.get()); }, 60);
    EXPECT_EQ(flown + (c.throws == 2 ? 12 : 0), framesFor(kStickFlight)) << "blown up on landing";
    EXPECT_EQ(thing->getParent(), nullptr);
    game_->step(1);
    ASSERT_EQ(blasts(layer).size(), 1u);
    EXPECT_LT((blasts(layer)[0]->getPosition() - clawAtThrow).length(), 0.35f * thing->getPullSpeed());
    EXPECT_TRUE(layer->isClawBusy());
    EXPECT_TRUE(layer->canThrow()) << "until the claw is back";
    // Back 0.6 s after the last stick landed; the second lands 12 frames after the first.
    const int back = framesUntil([&] { return !layer->isClawBusy(); }, 120) + 1;
    EXPECT_EQ(back, framesFor(kClawBackFromBlast) + (c.throws == 2 ? 12 : 0));
    EXPECT_TRUE(layer->getClaw()->getPosition().equals(pivot()));
    EXPECT_FALSE(layer->isClawOut());
    EXPECT_FALSE(layer->canThrow());
    EXPECT_TRUE(layer->isHolding()) << "until the next shot";
    EXPECT_FALSE(isSounding(layer->getPullSoundId()));
    game_->leap(3);
    EXPECT_EQ(state.money, 0) << "nothing paid for it";
    EXPECT_TRUE(blasts(layer).empty()) << "each blast takes itself away";
  }
  // The sticks carried into the next level are those left: after the last one, none.
  GameLayer* next = play("# nothing\n", 2);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->getDynamiteIcons().empty());
}

// A stick thrown in the last moments of a reel lands after the thing has been paid for: it only goes off,
// and neither takes the paid thing away early nor sends the resting claw anywhere.
TEST_F(DynamiteTest, AStickLandingAfterTheReelOnlyGoesOff) {
  Singleton::getInstance().dynamiteCount = 2;
  GameLayer* layer = play("vangnho,336," + std::to_string(gridBelowPivot(150)) + "\n");
  ASSERT_NE(layer, nullptr);
  Retained<Item> gold(layer->getItems().at(0));
  tapField();
  ASSERT_TRUE(stepUntil([&] { return layer->isHolding(); }, 60));
  const float reel = (layer->getClaw()->getPosition() - pivot()).length() / gold->getPullSpeed();
  game_->step(1);
  game_->leap(reel - 0.1f);
  ASSERT_TRUE(layer->canThrow());
  tapDynamite();
  ASSERT_TRUE(stepUntil([&] { return !layer->isClawBusy(); }, 10));
  EXPECT_EQ(Singleton::getInstance().money, 50);
  game_->leap(0.25f);  // the stick lands during the half-second pay-out
  EXPECT_EQ(blasts(layer).size(), 1u);
  EXPECT_TRUE(has(layer, gold.get())) << "taken away by the pay-out, not the stick";
  game_->leap(0.3f);
  EXPECT_FALSE(has(layer, gold.get()));
  EXPECT_FALSE(layer->isClawOut());
  EXPECT_TRUE(layer->getClaw()->getPosition().equals(pivot()));
  EXPECT_EQ(Singleton::getInstance().money, 50);
  EXPECT_EQ(Singleton::getInstance().dynamiteCount, 1);
}

// A crate grabbed by the claw goes off where it lies; 0.72 s later everything nearer than half the height
// is gone, and the two crates among them, set off then, clear their own circles 0.72 s after that. A thing
// exactly half the height away survives. The claw comes back empty at the crate's pull speed and pays 0.
TEST_F(DynamiteTest, ATntChainClearsCircleAfterCircle) {
  const float H = V.height;
  // A (the crate the claw grabs at rest), B and C (crates within its reach), five rocks within its reach,
  // D exactly half the height below it, E within B's reach only, F beyond every reach.
  GameLayer* layer = play(
      "tnt,336,80\ntnt,0,0\ntnt,0,0\ndanho,0,0\ndanho,0,0\ndanho,0,0\ndanho,0,0\ndanho,0,0\n"
      "dalon,0,0\ndalon,0,0\ndalon,0,0\n");
  ASSERT_NE(layer, nullptr);
  std::vector<Retained<Item>> items;
  for (Item* item : layer->getItems()) items.emplace_back(item);
  const Vec2 q = items[0]->getPosition();
  const Vec2 offsets[] = {{0, 0},         {-0.35f, -0.1f}, {0.35f, -0.1f},  {0, -0.3f},
                          {-0.2f, -0.2f}, {0.2f, -0.2f},   {-0.1f, -0.45f}, {0.45f, 0.1f},
                          {0, -0.5f},     {-0.75f, -0.1f}, {0.85f, 0}};
  for (size_t i = 0; i < items.size(); ++i) items[i]->setPosition(q + offsets[i] * H);
  Item *a = items[0].get(), *b = items[1].get(), *c = items[2].get(), *d = items[8].get(),
       *e = items[9].get(), *f = items[10].get();

  ASSERT_TRUE(stepUntil([&] { return layer->isHolding(); }, 3));
  EXPECT_TRUE(a->isExploded());
  EXPECT_FALSE(layer->canThrow()) << "no dynamite at a crate";
  EXPECT_EQ(layer->getReeledItem(), nullptr) << "the crate stays where it is";
  EXPECT_EQ(framesUntil([&] { return layer->getItems().size() < 11; }), framesFor(kTntBlast.seconds()) + 1);
  std::vector<Item*> left(layer->getItems().begin(), layer->getItems().end());
  EXPECT_EQ(left, (std::vector<Item*>{b, c, d, e, f}));
  EXPECT_TRUE(b->isExploded() && c->isExploded()) << "set off";
  EXPECT_FALSE(d->isExploded());
  EXPECT_TRUE(played("score2.mp3")) << "the claw came back from the crate";
  EXPECT_EQ(Singleton::getInstance().money, 0);

  EXPECT_EQ(framesUntil([&] { return layer->getItems().size() < 5; }), framesFor(kTntBlast.seconds()));
  left.assign(layer->getItems().begin(), layer->getItems().end());
  EXPECT_EQ(left, (std::vector<Item*>{d, f}));
  EXPECT_TRUE(d->getPosition().equals(q + Vec2(0, -0.5f * H)));
  game_->leap(1);
  EXPECT_TRUE(blasts(layer).empty());
  EXPECT_FALSE(layer->isClawOut());
}

// A crate that is already going off can be grabbed again: a second blast starts there. The first one's end
// takes the crate away; the second one's end finds it gone and takes nothing (the crate must still be there
// to ask).
TEST_F(DynamiteTest, ACrateGrabbedWhileGoingOffBlastsTwice) {
  GameLayer* layer = play("tnt,336," + std::to_string(gridBelowPivot(150)) + "\nvangnho,40,400\n");
  ASSERT_NE(layer, nullptr);
  Item* crate = layer->getItems().at(0);
  Retained<Item> gold(layer->getItems().at(1));
  layer->explodeTnt(crate);  // as a chain would
  tapField();
  ASSERT_TRUE(stepUntil([&] { return layer->isHolding(); }, 60));
  game_->step(1);
  EXPECT_EQ(blasts(layer).size(), 2u);
  ASSERT_TRUE(stepUntil([&] { return layer->getItems().size() == 1; }, 60));
  EXPECT_TRUE(has(layer, gold.get()));
  // Off the field, the crate lives on in the blast still going: reading it here is safe only then.
  EXPECT_EQ(crate->getReferenceCount(), 1u);
  game_->leap(1);
  EXPECT_TRUE(blasts(layer).empty());
  EXPECT_TRUE(has(layer, gold.get()));
  EXPECT_EQ(Singleton::getInstance().money, 0);
}

// The claw that grabbed a crate comes back empty at the crate's pull speed: 50 hundredths of the height a
// second, doubled by the strength drink, 60 with the lucky bag's strength.
TEST_F(DynamiteTest, TheClawComesBackFromACrateAtItsPullSpeed) {
  const struct {
    const char* what;
    int drink, lucky;
    float speed;  // hundredths of the height per second
  } cases[] = {{"plain", 0, 0, 50}, {"strength drink", 1, 0, 100}, {"lucky strength", 0, 1, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Singleton& state = Singleton::getInstance();
    state.strengthDrink = c.drink;
    state.luckyStrength = c.lucky;
    GameLayer* layer = play("tnt,336," + std::to_string(gridBelowPivot(250)) + "\n");
    ASSERT_NE(layer, nullptr);
    tapField();
    ASSERT_TRUE(stepUntil([&] { return layer->isHolding(); }, 60));
    const float reel = (layer->getClaw()->getPosition() - pivot()).length() / (c.speed * V.height / 100);
    EXPECT_EQ(framesUntil([&] { return !layer->isClawBusy(); }), framesFor(reel) + 1);
    EXPECT_EQ(state.money, 0);
    game_->leap(1);
  }
}

// A blast that reaches the thing on its way up takes it off the claw: the claw comes back empty and
// nothing is paid.
TEST_F(DynamiteTest, ABlastTakesTheThingOffARisingClaw) {
  GameLayer* layer = play("vanglon,336," + std::to_string(gridBelowPivot(300)) + "\ntnt,40,440\n");
  ASSERT_NE(layer, nullptr);
  Retained<Item> gold(layer->getItems().at(0));
  Item* crate = layer->getItems().at(1);
  tapField();
  ASSERT_TRUE(stepUntil([&] { return layer->isHolding(); }, 90));
  crate->setPosition(gold->getPosition() + Vec2(0.3f * V.height, 0));
  layer->explodeTnt(crate);
  game_->step(1);
  game_->leap(kTntBlast.seconds());
  EXPECT_FALSE(has(layer, gold.get()));
  EXPECT_EQ(layer->getReeledItem(), nullptr);
  EXPECT_LE(framesUntil([&] { return !layer->isClawBusy(); }), framesFor(kClawBackFromBlast));
  game_->leap(2);
  EXPECT_EQ(Singleton::getInstance().money, 0);
  EXPECT_FALSE(played("score2.mp3"));
}

// A lucky bag under the clover is worth a new draw of 400 to 800 at every look: the grab's sound asks at each
// of its thresholds, and the arrival pays a draw of its own, so a bag greeted as a high value may pay less.
TEST_F(DynamiteTest, ACloverBagDrawsItsWorthAtEveryLook) {
  Singleton::getInstance().luckyClover = 1;
  GameLayer* layer = play("tuimayman,336,80\n");  // at the resting claw
  ASSERT_NE(layer, nullptr);
  const auto worthOf = [](int draw) { return 400 + draw % 401; };
  // At the grab: the first draw answers "below 50?" (never), the second "below 500?", here no. The first
  // falls below 500, so a worth drawn once at the grab would be greeted as a normal value.
  unsigned atGrab = 1;
  for (;; ++atGrab) {
    std::srand(atGrab);
    const int first = worthOf(std::rand());
    if (first < 500 && worthOf(std::rand()) >= 500) break;
  }
  // At the arrival: the pay's draw is below 500, and the bag's next draw gives money, not dynamite or
  // strength.
  unsigned later = 1;
  int paid = 0;
  for (;; ++later) {
    std::srand(later);
    paid = worthOf(std::rand());
    const int outcome = std::rand() % 8;
    if (paid < 500 && outcome != 3 && outcome != 4) break;
  }
  game_->step(1);  // the reach test's first frame only starts its timer
  std::srand(atGrab);
  game_->step(1);
  ASSERT_TRUE(layer->isHolding());
  EXPECT_TRUE(played("high-value.mp3"));
  EXPECT_FALSE(played("normal-value.mp3"));
  std::srand(later);
  ASSERT_TRUE(stepUntil([&] { return !layer->isClawBusy(); }, 5));
  EXPECT_EQ(Singleton::getInstance().money, paid);
  game_->leap(1);
}

}  // namespace
}  // namespace pelvarin::test
