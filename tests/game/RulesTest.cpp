// The game's rules that are numbers, read as tables: goals, the kinds with every boost, the screen classes
// and their layout, the grid, the claw's geometry, the money count-up and the lucky bag.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "game/ItemKind.h"
#include "game/PlayRules.h"
#include "game/ScreenClass.h"
#include "game/Singleton.h"

namespace pelvarin {
namespace {

using mirelo::Size;
using mirelo::Vec2;

// The run state is a process-wide record: each case starts from a clean one and leaves it clean.
class RulesTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    Singleton& s = Singleton::getInstance();
    s.resetRun();
    s.clearBoosts();
  }
};

TEST_F(RulesTest, GoalsGrowWithTheLevelUpTo200AndStartOverAbove) {
  const struct {
    int level, goal;
  } cases[] = {{1, 650},       {2, 1195},      {3, 2010},  {10, 15275}, {12, 21495}, {20, 57175},
               {100, 1364375}, {200, 5428375}, {201, 650}, {0, 650},    {-1, 650}};
  for (const auto& c : cases) EXPECT_EQ(goalForLevel(c.level), c.goal) << "level " << c.level;
  // The closed form over the whole range, so no level in between can be off.
  for (long long n = 2; n <= 200; ++n)
    ASSERT_EQ(goalForLevel(static_cast<int>(n)), 650 + 270 * (n * (n + 1) / 2 - 1) + 5 * (n - 1)) << n;
}

TEST_F(RulesTest, RunResetAndBoostClearingTouchOnlyTheirFields) {
  Singleton& s = Singleton::getInstance();
  s.level = 7;
  s.money = -40;
  s.dynamiteCount = 3;
  s.strengthDrink = s.luckyStrength = s.luckyClover = s.rockBook = s.diamondPolish = 1;
  s.clearBoosts();
  EXPECT_EQ(s.level, 7);
  EXPECT_EQ(s.money, -40);
  EXPECT_EQ(s.dynamiteCount, 3);
  EXPECT_EQ(s.strengthDrink + s.luckyStrength + s.luckyClover + s.rockBook + s.diamondPolish, 0);
  s.rockBook = 1;
  s.resetRun();
  EXPECT_EQ(s.level, 1);
  EXPECT_EQ(s.money, 0);
  EXPECT_EQ(s.dynamiteCount, 0);
  EXPECT_EQ(s.rockBook, 1) << "Quit leaves the boosts as they are";
}

TEST_F(RulesTest, KindNamesMapWholeAndCaseSensitively) {
  const struct {
    const char* name;
    int kind;
  } cases[] = {{"vangnho", SmallGold},
               {"vangvua", MediumGold},
               {"vanglon", LargeGold},
               {"vangsieulon", HugeGold},
               {"danho", MediumRock},
               {"dalon", LargeRock},
               {"tuimayman", LuckyBag},
               {"kimcuong", Diamond},
               {"kimcuong2", RedDiamond},
               {"kimcuong3", RedDiamond},
               {"mouse1", Mouse},
               {"mouse2", DiamondMouse},
               {"tnt", Tnt},
               {"xuongnho", Bone},
               {"xuonglon", Skull},
               {"VANGNHO", NoKind},
               {"vangnho ", NoKind},
               {"vang", NoKind},
               {"", NoKind},
               {"kimcuong4", NoKind}};
  for (const auto& c : cases) EXPECT_EQ(kindFromName(c.name), c.kind) << c.name;
  EXPECT_EQ(kindInfo(0), nullptr);
  EXPECT_EQ(kindInfo(5), nullptr);
  EXPECT_EQ(kindInfo(16), nullptr);
}

// Every kind's value and pull speed, plain and under each boost. Speeds are in hundredths of the height.
TEST_F(RulesTest, ValuesAndPullSpeedsUnderEachBoost) {
  const struct {
    int kind;
    int value, withRockBook, withPolish;
    float speed, withDrink, withLuckyStrength;
  } cases[] = {
      {SmallGold, 50, 50, 50, 20, 40, 60},
      {MediumGold, 100, 100, 100, 14, 28, 60},
      {LargeGold, 250, 250, 250, 12, 24, 60},
      {HugeGold, 500, 500, 500, 8, 16, 60},
      {MediumRock, 11, 33, 11, 10, 20, 60},
      {LargeRock, 20, 60, 20, 6, 12, 60},
      {Diamond, 600, 600, 900, 60, 120, 80},
      {RedDiamond, 900, 900, 1200, 60, 120, 80},
      {Mouse, 2, 2, 2, 40, 80, 60},
      {DiamondMouse, 602, 602, 902, 40, 80, 60},
      {Tnt, 0, 0, 0, 50, 100, 60},
      {Bone, 7, 7, 7, 80, 160, 80},
      {Skull, 20, 20, 20, 80, 160, 80},
  };
  const float F = 1242.0f / 100;  // any screen: speeds scale with its height
  Singleton& s = Singleton::getInstance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const KindInfo* info = kindInfo(c.kind);
    ASSERT_NE(info, nullptr);
    const float base = info->pullSpeedInHeights * F;
    s.clearBoosts();
    EXPECT_EQ(effectiveValue(c.kind, info->value, s), c.value);
    EXPECT_FLOAT_EQ(effectivePullSpeed(base, F, s), c.speed * F);
    s.rockBook = 1;
    EXPECT_EQ(effectiveValue(c.kind, info->value, s), c.withRockBook);
    s.clearBoosts();
    s.diamondPolish = 1;
    EXPECT_EQ(effectiveValue(c.kind, info->value, s), c.withPolish);
    s.clearBoosts();
    s.luckyClover = 1;  // reaches only the lucky bag
    EXPECT_EQ(effectiveValue(c.kind, info->value, s), c.value);
    s.clearBoosts();
    s.strengthDrink = 1;
    EXPECT_FLOAT_EQ(effectivePullSpeed(base, F, s), c.withDrink * F);
    s.luckyStrength = 1;  // the drink then has no effect
    EXPECT_FLOAT_EQ(effectivePullSpeed(base, F, s), c.withLuckyStrength * F);
    s.strengthDrink = 0;
    EXPECT_FLOAT_EQ(effectivePullSpeed(base, F, s), c.withLuckyStrength * F);
  }
}

TEST_F(RulesTest, LuckyBagsDrawTheirValueAndSpeedAndTheCloverRedrawsTheValue) {
  const float F = 6.4f;  // 640 high: 24 F + 1 = 154.6, so speeds spread over 154 steps
  const struct {
    int draw, value;
    float speed;
  } cases[] = {{0, 1, 6 * F},
               {799, 800, 6 * F + 29},
               {800, 1, 6 * F + 30},
               {153, 154, 6 * F + 153},
               {154, 155, 6 * F}};
  for (const auto& c : cases) {
    EXPECT_EQ(luckyBagValue(c.draw), c.value) << c.draw;
    EXPECT_FLOAT_EQ(luckyBagPullSpeed(c.draw, F), c.speed) << c.draw;
  }
  Singleton& s = Singleton::getInstance();
  s.luckyClover = 1;
  std::srand(7);
  int lowest = 1000, highest = 0;
  for (int i = 0; i < 2000; ++i) {
    const int v = static_cast<int>(effectiveValue(LuckyBag, 3, s));
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  EXPECT_EQ(lowest, 400);
  EXPECT_EQ(highest, 800);
}

TEST_F(RulesTest, LuckyBagOutcomes) {
  for (int k = 0; k < 8; ++k) {
    const LuckyBagOutcome expected = k == 4   ? LuckyBagOutcome::Dynamite
                                     : k == 3 ? LuckyBagOutcome::Strength
                                              : LuckyBagOutcome::Money;
    EXPECT_EQ(luckyBagOutcome(k), expected) << k;
  }
}

// The screen classes: the top bar's font size and positions (in 1920ths of the width) and the claw's
// reach and shot time. The speed is half the height per second on every screen.
TEST_F(RulesTest, ScreenClassesDecideTheTopBarAndTheClaw) {
  const struct {
    Size V;
    bool tablet, threeTwo, largePhone;
    float font, money, goal, level, time, pause;
    float reachInHeights, shotSeconds, hook, score;
  } cases[] = {
      {{1136, 640}, false, false, false, 28, 98, 276, 1730, 1848, 1574, 1.1f, 2.2f, 6, 30},
      {{960, 640}, false, true, false, 28, 120, 328, 1694, 1836, 1510, 1.0f, 2.0f, 8.5f, 30},
      {{2048, 1536}, true, false, false, 56, 130, 368, 1670, 1826, 1462, 1.0f, 2.0f, 8.5f, 60},
      // A tablet narrower than 2048 takes the tablet's pixel sizes in proportion to its width.
      {{1024, 768}, true, false, false, 28, 130, 368, 1670, 1826, 1462, 1.0f, 2.0f, 8.5f, 30},
      {{2208, 1242}, false, false, true, 44.8f, 98, 276, 1730, 1848, 1574, 1.1f, 2.2f, 6, 48},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.V.width << "x" << c.V.height);
    EXPECT_EQ(isTabletWidth(c.V), c.tablet);
    EXPECT_EQ(isThreeTwoScreen(c.V), c.threeTwo);
    EXPECT_EQ(isLargePhoneWidth(c.V), c.largePhone);
    const HudLayout hud = hudLayout(c.V);
    EXPECT_FLOAT_EQ(hud.fontSize, c.font);
    const float unit = c.V.width / 1920;
    EXPECT_NEAR(hud.money.x / unit, c.money, 1e-3);
    EXPECT_NEAR(hud.goal.x / unit, c.goal, 1e-3);
    EXPECT_NEAR(hud.level.x / unit, c.level, 1e-3);
    EXPECT_NEAR(hud.time.x / unit, c.time, 1e-3);
    EXPECT_NEAR(hud.pause.x / unit, c.pause, 1e-3);
    for (const Vec2& label : {hud.money, hud.goal, hud.level, hud.time})
      EXPECT_NEAR(label.y, c.V.height * (1 - 92.0f / 1080), 1e-3);
    EXPECT_NEAR(hud.pause.y, c.V.height * 970 / 1080, 1e-3);
    EXPECT_FLOAT_EQ(clawReach(c.V), c.reachInHeights * c.V.height);
    EXPECT_FLOAT_EQ(clawShotDuration(c.V), c.shotSeconds);
    EXPECT_FLOAT_EQ(hookOffset(c.V), c.hook * unit);
    EXPECT_FLOAT_EQ(scoreFontSize(c.V), c.score);
  }
  // Classes are told from the size alone: a 1024-wide tablet, a 1242-wide phone held upright, a 3:2 tablet.
  EXPECT_TRUE(isTabletWidth({1024, 768}));
  EXPECT_TRUE(isLargePhoneWidth({1242, 2208}));
  EXPECT_TRUE(isTabletWidth({1536, 1024}) && isThreeTwoScreen({1536, 1024}));
  EXPECT_FALSE(isThreeTwoScreen({0, 0}));
}

TEST_F(RulesTest, GridMapsOntoTheFieldBelowTheLedge) {
  const Size V{1136, 640};
  const struct {
    int x, y;
    float sx, sy;  // fractions of the screen
  } cases[] = {
      {0, 0, 0.08f, 1.0f}, {672, 448, 0.92f, 0.16f}, {336, 224, 0.5f, 0.58f}, {-672, 896, -0.76f, -0.68f}};
  for (const auto& c : cases) {
    const Vec2 p = gridToScreen(c.x, c.y, V);
    EXPECT_NEAR(p.x, c.sx * V.width, 1e-3) << c.x << "," << c.y;
    EXPECT_NEAR(p.y, c.sy * V.height, 1e-3) << c.x << "," << c.y;
  }
}

TEST_F(RulesTest, ShotTargetsAndHangingOffsetsFollowTheClawsAngle) {
  const Vec2 O{568, 544};
  const struct {
    float angle;
    float dx, dy;  // per unit of reach, clockwise angles in degrees
  } cases[] = {
      {0, 0, -1}, {90, -1, 0}, {-90, 1, 0}, {30, -0.5f, -0.8660254f}, {-75, 0.9659258f, -0.2588190f}};
  for (const auto& c : cases) {
    const Vec2 t = clawShotTarget(O, c.angle, 704);
    EXPECT_NEAR(t.x, O.x + 704 * c.dx, 1e-2) << c.angle;
    EXPECT_NEAR(t.y, O.y + 704 * c.dy, 1e-2) << c.angle;
  }
  // Held at -30 a thing hangs to the right; at +30 to the left; a tablet hangs it 1.2 times as low.
  const Vec2 right = hangingOffset(44, 71, -30, false);
  const Vec2 left = hangingOffset(44, 71, 30, false);
  const float d = 0.5f * 44 + 0.4f * 71;
  EXPECT_NEAR(right.x, d * 0.5f, 1e-3);
  EXPECT_NEAR(left.x, -d * 0.5f, 1e-3);
  EXPECT_NEAR(left.y, -d * 0.8660254f, 1e-3);
  EXPECT_NEAR(hangingOffset(44, 71, 0, true).y, -1.2f * d, 1e-3);
}

TEST_F(RulesTest, ReachIsAStrictDistanceAndReelTimeIsDistanceOverSpeed) {
  const Size claw{80, 71};
  const Size gold{49, 44};
  const float limit = (80 + 71 + 49 + 44) / 4.0f;  // 61
  EXPECT_TRUE(isInReach({0, 0}, claw, {0, -(limit - 0.01f)}, gold));
  EXPECT_FALSE(isInReach({0, 0}, claw, {0, -limit}, gold));
  EXPECT_FALSE(isInReach({0, 0}, claw, {limit, 0}, gold));
  EXPECT_TRUE(isInReach({0, 0}, {}, {0, 0}, {1, 0}));
  EXPECT_FALSE(isInReach({0, 0}, {}, {0, 0}, {}));

  // A huge gold (8 F) from 0.6 of the height takes 7.5 s; a diamond (60 F) from there 1 s.
  const float H = 640, F = H / 100;
  const Vec2 O{568, 0.85f * H};
  const Vec2 P{O.x, O.y - 0.6f * H};
  EXPECT_NEAR(reelDuration(P, O, 8 * F), 7.5f, 1e-4);
  EXPECT_NEAR(reelDuration(P, O, 60 * F), 1.0f, 1e-4);
  EXPECT_EQ(reelDuration(P, O, 0), 0.0f);
}

TEST_F(RulesTest, GrabSoundsGoByValue) {
  const struct {
    float value;
    const char* sound;
  } cases[] = {{0, "low-value.mp3"},      {49.9f, "low-value.mp3"}, {50, "normal-value.mp3"},
               {499, "normal-value.mp3"}, {500, "high-value.mp3"},  {1200, "high-value.mp3"}};
  for (const auto& c : cases) EXPECT_STREQ(valueSound([&] { return c.value; }), c.sound) << c.value;

  // Each threshold asks again, in order, and stops asking once one holds.
  const struct {
    std::vector<float> answers;
    const char* sound;
    std::size_t asked;
  } changing[] = {{{40, 600}, "low-value.mp3", 1},
                  {{600, 400}, "normal-value.mp3", 2},
                  {{400, 600}, "high-value.mp3", 2}};
  for (const auto& c : changing) {
    std::size_t asked = 0;
    EXPECT_STREQ(valueSound([&] { return c.answers.at(asked++); }), c.sound) << c.answers.at(0);
    EXPECT_EQ(asked, c.asked) << c.answers.at(0);
  }
}

TEST_F(RulesTest, SwingAndMouseDrawsAndDynamiteIconsAndBackgrounds) {
  EXPECT_EQ(swingDirection(0), -1);
  EXPECT_EQ(swingDirection(7), 1);
  // 640 high: 80 px/s, spread over trunc(128 - 80 + 1) = 49 steps.
  EXPECT_FLOAT_EQ(mouseWalkSpeed(0, 640), 80);
  EXPECT_FLOAT_EQ(mouseWalkSpeed(48, 640), 128);
  EXPECT_FLOAT_EQ(mouseWalkSpeed(49, 640), 80);
  EXPECT_FLOAT_EQ(mouseScale({1136, 1080}), 1.44f);

  const Size V{1920, 1080};
  EXPECT_TRUE(dynamiteIconPosition(0, V).equals({1100, 900}));
  EXPECT_TRUE(dynamiteIconPosition(11, V).equals({1320, 900}));  // twelve sticks
  EXPECT_TRUE(dynamiteIconEntry(V).equals({1120, 1020}));
  EXPECT_TRUE(dynamiteArea(V).containsPoint({1200, 960}));  // edges included
  EXPECT_FALSE(dynamiteArea(V).containsPoint({1200.5f, 960}));
  EXPECT_TRUE(fieldArea(V).containsPoint({0, 0.78f * 1080}));
  EXPECT_FALSE(fieldArea(V).containsPoint({10, 0.79f * 1080}));

  const struct {
    int level, number;
  } backgrounds[] = {{1, 1}, {9, 9}, {10, 0}, {13, 3}, {20, 0}, {0, 0}, {-3, 7}};
  for (const auto& b : backgrounds) EXPECT_EQ(backgroundNumber(b.level), b.number) << b.level;
}

// Each gain's labels, tick by tick, until the count-up stops.
std::vector<int> countUp(int gain, int from) {
  std::vector<int> shown;
  const int money = from + gain;
  int s = from;
  for (int tick = 0; tick < 1000; ++tick) {
    const int next = countUpStep(gain, s, money);
    if (next == s) break;
    shown.push_back(s = next);
  }
  return shown;
}

TEST_F(RulesTest, MoneyCountsUpInTenthsAndAlwaysEndsOnTheMoney) {
  const struct {
    int gain, from;
    std::vector<int> shown;
  } cases[] = {
      {250, 0, {25, 50, 75, 100, 125, 150, 175, 200, 225, 250}},
      {11, 100, {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111}},
      {7, 100, {107}},
      {123, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 22, 34, 46, 58, 70, 82, 94, 106, 118, 123}},
      // A small gain that climbs past 9 has no tenth to step by: it goes on by one instead of stalling.
      {7, 5, {6, 7, 8, 9, 10, 11, 12}},
      {3, 8, {9, 10, 11}},
      {5, -20, {-19, -18, -17, -16, -15}},
  };
  for (const auto& c : cases) EXPECT_EQ(countUp(c.gain, c.from), c.shown) << c.gain << " from " << c.from;
  // Every gain from every small start reaches the money without passing it.
  for (int gain = 1; gain < 130; ++gain)
    for (int from = -15; from < 25; ++from) {
      const std::vector<int> shown = countUp(gain, from);
      ASSERT_FALSE(shown.empty());
      ASSERT_EQ(shown.back(), from + gain) << gain << " from " << from;
      if (from >= 0) ASSERT_LE(shown.size(), 21u) << gain << " from " << from;  // about a fifth of a second
    }
}

}  // namespace
}  // namespace pelvarin
