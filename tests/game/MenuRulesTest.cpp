// The rules of the screens around the play screen, read as tables: where the menus' buttons go on each
// screen class, the shop's offers, prices and tap areas, and the reach of a TNT blast.
#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>

#include "game/Blast.h"
#include "game/MenuLayout.h"
#include "game/ShopRules.h"

namespace pelvarin {
namespace {

using mirelo::Rect;
using mirelo::Size;
using mirelo::Vec2;

// A point given in 1920ths of the width and 1080ths of the height, as the layouts are written.
::testing::AssertionResult placedAt(const Vec2& point, const Size& V, float x1920, float y1080) {
  const Vec2 expected(x1920 / 1920 * V.width, y1080 / 1080 * V.height);
  if ((point - expected).length() < 1e-2f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "at (" << point.x * 1920 / V.width << ", " << point.y * 1080 / V.height
         << ") in 1920ths and 1080ths, expected (" << x1920 << ", " << y1080 << ")";
}

const Size kPhone{1136, 640}, kThreeTwo{960, 640}, kTablet{2048, 1536}, kLargePhone{2208, 1242};
// The tablet's font sizes are for 2048 pixels across: the smaller tablet takes half of each.
const Size kSmallTablet{1024, 768};

TEST(MenuRulesTest, PanelsAndButtonsMoveWithTheScreenClass) {
  const struct {
    Size V;
    float pauseLeft, pauseClose;                   // pause panel: sound and quit x, close x
    float optionsBoard;                            // options board x, as a fraction of the width
    float optionsLeft, optionsRight, optionsBack;  // sound and leaderboard x, share and rate x, back x
    float playX;                                   // home: Play's x, as a fraction of the width
    float goalFont;
  } cases[] = {
      {kPhone, 576, 852, 0.73f, 1017.6f, 1421.6f, 1293.6f, 0.566f, 80},
      {kThreeTwo, 492, 820, 0.6f, 685, 1185, 1030, 0.466f, 80},
      {kTablet, 450, 820, 0.6f, 645, 1185, 1030, 0.466f, 160},
      {kSmallTablet, 450, 820, 0.6f, 645, 1185, 1030, 0.466f, 80},
      {kLargePhone, 576, 852, 0.73f, 1017.6f, 1421.6f, 1293.6f, 0.566f, 128},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.V.width << "x" << c.V.height);
    const PauseLayout pause = pauseLayout(c.V);
    EXPECT_TRUE(placedAt(pause.board, c.V, 960, 540));
    EXPECT_TRUE(placedAt(pause.sound, c.V, c.pauseLeft, 546));
    EXPECT_TRUE(placedAt(pause.quit, c.V, c.pauseLeft, 422));
    EXPECT_TRUE(placedAt(pause.nextLevel, c.V, 980, 422)) << "the next-level buttons never move";
    EXPECT_TRUE(placedAt(pause.close, c.V, c.pauseClose, 280));

    const OptionsLayout options = optionsLayout(c.V);
    EXPECT_FLOAT_EQ(options.board.x, c.optionsBoard * c.V.width);
    EXPECT_FLOAT_EQ(options.board.y, 0.5f * c.V.height);
    EXPECT_TRUE(placedAt(options.sound, c.V, c.optionsLeft, 546));
    EXPECT_TRUE(placedAt(options.leaderboard, c.V, c.optionsLeft, 422));
    EXPECT_TRUE(placedAt(options.share, c.V, c.optionsRight, 546));
    EXPECT_TRUE(placedAt(options.rate, c.V, c.optionsRight, 422));
    EXPECT_TRUE(placedAt(options.back, c.V, c.optionsBack, 280));

    const HomeLayout home = homeLayout(c.V);
    EXPECT_NEAR(home.play.x, c.playX * c.V.width, 1e-3);
    EXPECT_NEAR(home.play.y, 0.13f * c.V.height + 305.0f / 1080 * c.V.height, 1e-3);
    EXPECT_NEAR(home.options.x, home.play.x + 59.0f / 1080 * c.V.height, 1e-3) << "offset by a height";
    EXPECT_NEAR(home.options.y, 0.13f * c.V.height, 1e-3);

    EXPECT_FLOAT_EQ(goalFontSize(c.V), c.goalFont);
    EXPECT_FLOAT_EQ(artScale(c.V), c.V.height / 1080);
  }
}

TEST(MenuRulesTest, ShopTextsMoveWithTheScreenClass) {
  const struct {
    Size V;
    float labelFont, textFont;
    Vec2 hint, next, money, stick, count;  // fractions of the screen
  } cases[] = {
      {kPhone, 40, 36, {0.40f, 0.76f}, {0.82f, 0.82f}, {0.02f, 0.84f}, {0.008f, 0.78f}, {0.045f, 0.77f}},
      {kThreeTwo, 40, 36, {0.44f, 0.78f}, {0.76f, 0.84f}, {0.16f, 0.91f}, {0.38f, 0.92f}, {0.42f, 0.91f}},
      {kTablet, 80, 72, {0.44f, 0.78f}, {0.76f, 0.84f}, {0.16f, 0.91f}, {0.38f, 0.92f}, {0.42f, 0.91f}},
      {kSmallTablet, 40, 36, {0.44f, 0.78f}, {0.76f, 0.84f}, {0.16f, 0.91f}, {0.38f, 0.92f}, {0.42f, 0.91f}},
      {kLargePhone,
       64,
       57.6f,
       {0.40f, 0.76f},
       {0.82f, 0.82f},
       {0.02f, 0.84f},
       {0.008f, 0.78f},
       {0.045f, 0.77f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.V.width << "x" << c.V.height);
    EXPECT_FLOAT_EQ(shopLabelFontSize(c.V), c.labelFont);
    EXPECT_FLOAT_EQ(shopTextFontSize(c.V), c.textFont);
    const ShopLayout at = shopLayout(c.V);
    auto fraction = [&](const Vec2& p) { return Vec2(p.x / c.V.width, p.y / c.V.height); };
    for (const auto& [point, expected] : {std::pair{at.hint, c.hint},
                                          {at.next, c.next},
                                          {at.money, c.money},
                                          {at.stick, c.stick},
                                          {at.dynamiteCount, c.count}}) {
      EXPECT_NEAR(fraction(point).x, expected.x, 1e-5);
      EXPECT_NEAR(fraction(point).y, expected.y, 1e-5);
    }
    EXPECT_NEAR(fraction(at.level).x, 0.02f, 1e-5) << "the level label stays in the corner";
    EXPECT_NEAR(fraction(at.level).y, 0.91f, 1e-5);
  }
}

// Each price is one draw: the lowest and highest a draw can give, up to level 11 and from level 12 on.
TEST(MenuRulesTest, PricesDependOnTheLevel) {
  const struct {
    int offer;
    int lowest, highest;          // up to level 11
    int lowestLate, highestLate;  // level 12 and later
  } cases[] = {{OfferDynamite, 10, 400, 10, 600},
               {OfferStrength, 100, 400, 100, 600},
               {OfferClover, 10, 100, 10, 150},
               {OfferRockBook, 10, 100, 10, 150},
               {OfferPolish, 50, 500, 100, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offer);
    const int spread = c.highest - c.lowest + 1, spreadLate = c.highestLate - c.lowestLate + 1;
    for (int level : {1, 11}) {
      EXPECT_EQ(offerPrice(c.offer, level, 0), c.lowest);
      EXPECT_EQ(offerPrice(c.offer, level, spread - 1), c.highest);
      EXPECT_EQ(offerPrice(c.offer, level, spread), c.lowest) << "the range wraps";
      EXPECT_EQ(offerPrice(c.offer, level, 2147483647), c.lowest + 2147483647 % spread);
    }
    for (int level : {12, 13, 250}) {
      EXPECT_EQ(offerPrice(c.offer, level, 0), c.lowestLate);
      EXPECT_EQ(offerPrice(c.offer, level, spreadLate - 1), c.highestLate);
    }
  }
}

// One draw picks an offer that is always made; every other offer takes a draw of its own and is made when
// it is odd; then the offers made draw their prices in offer order.
TEST(MenuRulesTest, OffersAreDrawnInOrder) {
  const struct {
    const char* what;
    int level;
    std::initializer_list<int> draws;
    std::array<int, kOfferCount> prices;
  } cases[] = {
      {"the sure one and two odd draws", 3, {7, 1, 2, 5, 4, 0, 90, 45}, {10, 0, 100, 55, 0}},
      {"only the sure one", 12, {4, 0, 2, 4, 6, 900}, {0, 0, 0, 0, 1000}},
      {"all five", 11, {10, 1, 3, 5, 7, 390, 300, 90, 0, 450}, {400, 400, 100, 10, 500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::deque<int> draws(c.draws);
    const auto prices = rollOffers(c.level, [&draws] {
      int next = draws.empty() ? -1 : draws.front();
      if (!draws.empty()) draws.pop_front();
      return next;
    });
    EXPECT_EQ(prices, c.prices);
    EXPECT_TRUE(draws.empty()) << "every draw used, none more";
  }
}

// On a screen 1080 high an offer is tapped within 130 by 200 around its icon's foot; the area grows and
// shrinks with the screen as the icons do, so that neighbours never share more than a pixel's sliver
// (where the earlier offer takes the tap). Left at 130 pixels they would overlap by 43.6 on a 960-wide
// screen.
TEST(MenuRulesTest, OfferTapAreasScaleWithTheScreen) {
  for (const Size& V : {kPhone, kThreeTwo, kTablet, kLargePhone, Size(1920, 1080), Size(1024, 768)}) {
    SCOPED_TRACE(::testing::Message() << V.width << "x" << V.height);
    const float s = V.height / 1080;
    for (int i = 0; i < kOfferCount; ++i) {
      const Vec2 foot = offerIconPosition(i, V);
      const Rect area = offerHitArea(foot, V);
      EXPECT_NEAR(area.origin.x, foot.x - 65 * s, 1e-3);
      EXPECT_NEAR(area.origin.y, foot.y - 25 * s, 1e-3);
      EXPECT_NEAR(area.size.width, 130 * s, 1e-3);
      EXPECT_NEAR(area.size.height, 200 * s, 1e-3);
      EXPECT_TRUE(area.containsPoint(area.origin)) << "edges count";
      EXPECT_TRUE(area.containsPoint(area.origin + Vec2(area.size.width, area.size.height)));
      EXPECT_FLOAT_EQ(offerPricePosition(i, V).x, foot.x);
      if (i == 0) continue;
      const Rect left = offerHitArea(offerIconPosition(i - 1, V), V);
      EXPECT_LT(left.getMaxX() - area.getMinX(), 1.0f) << "offers " << i - 1 << " and " << i;
    }
  }
}

TEST(MenuRulesTest, TntBlastsReachLessThanHalfTheHeight) {
  const Size V = kPhone;  // half the height: 320
  const Vec2 centre(500, 300);
  const struct {
    Vec2 offset;
    bool reached;
  } cases[] = {{{0, 0}, true},      {{0, -319.9f}, true}, {{0, -320}, false},  {{320, 0}, false},
               {{-192, 255}, true}, {{192, 256}, false},  {{-226, -226}, true}};
  for (const auto& c : cases)
    EXPECT_EQ(isInBlast(centre, centre + c.offset, V), c.reached) << c.offset.x << ", " << c.offset.y;
  EXPECT_FLOAT_EQ(kDynamiteBlast.seconds(), 0.18f);
  EXPECT_FLOAT_EQ(kTntBlast.seconds(), 0.72f);
}

}  // namespace
}  // namespace pelvarin
