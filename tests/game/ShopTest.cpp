// The shop end to end on the headless backend: offers drawn from the generator the test seeds, two taps to
// buy, the money allowed below zero, and Next with or without a purchase.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>

#include "game/GoalLayer.h"
#include "game/MenuLayout.h"
#include "game/ShopLayer.h"
#include "game/ShopRules.h"
#include "game/Singleton.h"
#include "mirelo/render/TextureCache.h"
#include "mirelo/scene/Director.h"
#include "mirelo/text/Label.h"
#include "mirelo/text/LabelTTF.h"
#include "mirelo/ui/Button.h"
#include "tests/game/ScreenTestSupport.h"

namespace pelvarin::test {
namespace {

using mirelo::Vec2;
using Prices = std::array<int, kOfferCount>;

// A seed under which the shop, opening at the level, makes the offers the predicate wants.
unsigned seedFor(int level, const std::function<bool(const Prices&)>& wanted) {
  for (unsigned seed = 1;; ++seed) {
    std::srand(seed);
    if (wanted(rollOffers(level, [] { return std::rand(); }))) return seed;
  }
}

class ShopTest : public ScreensSuite {
 protected:
  static void SetUpTestSuite() { startSuite({1136, 640, 2}); }

  ShopLayer* openShop(unsigned seed) {
    std::srand(seed);
    return game_->show([] { return ShopLayer::createScene(); }) ? game_->find<ShopLayer>() : nullptr;
  }
  void tapOffer(int offer) { tapAt(offerTouchPoint(offer, V)); }
  float scaleOf(int offer, bool selected) const {
    const OfferInfo& info = offerInfo(offer);
    return (selected ? info.selectedScale : info.normalScale) * artScale(V);
  }
};

// The shop opens on the run as it stands: the level, the money, the sticks carried; only the offers made are
// shown, each with its price; the boosts of the last visit are used up (the lucky bag's strength is not the
// shop's).
TEST_F(ShopTest, TheShopShowsTheOffersMadeAndClearsItsBoosts) {
  Singleton& state = Singleton::getInstance();
  state.level = 3;
  state.money = 500;
  state.dynamiteCount = 2;
  state.strengthDrink = state.luckyStrength = state.luckyClover = state.rockBook = state.diamondPolish = 1;
  const unsigned seed = seedFor(3, [](const Prices& p) { return p[0] && p[2] && !p[1] && !p[3] && !p[4]; });
  std::srand(seed);
  const Prices prices = rollOffers(3, [] { return std::rand(); });
  ShopLayer* shop = openShop(seed);
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(state.strengthDrink + state.luckyClover + state.rockBook + state.diamondPolish, 0);
  EXPECT_EQ(state.luckyStrength, 1);
  EXPECT_EQ(shop->getLevelLabel()->getString(), "Level: 3");
  EXPECT_EQ(shop->getMoneyLabel()->getString(), "Money: $500");
  EXPECT_EQ(shop->getDynamiteCountLabel()->getString(), "x 2");
  EXPECT_EQ(shop->getHintLabel()->getString(), "Double click to buy the item!!!");
  EXPECT_EQ(shop->getDescriptionLabel()->getString(), "");
  for (int i = 0; i < kOfferCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shop->getPrice(i), prices[i]);
    EXPECT_EQ(shop->getIcon(i)->getParent() == shop, prices[i] > 0);
    EXPECT_TRUE(shop->getIcon(i)->getPosition().equals(offerIconPosition(i, V)));
    EXPECT_FLOAT_EQ(shop->getIcon(i)->getScaleX(), scaleOf(i, false));
    if (prices[i] > 0) {
      ASSERT_NE(shop->getPriceLabel(i), nullptr);
      EXPECT_EQ(shop->getPriceLabel(i)->getString(), "$" + std::to_string(prices[i]));
      EXPECT_TRUE(shop->getPriceLabel(i)->getPosition().equals(offerPricePosition(i, V)));
    } else {
      EXPECT_EQ(shop->getPriceLabel(i), nullptr);
    }
  }
  EXPECT_EQ(shop->getIcon(OfferDynamite)->getRotation(), 20.0f);
  EXPECT_TRUE(findButton(shop, "next-level.png")->getPosition().equals(shopLayout(V).next));
}

// A first tap selects (the icon grows, its description shows), a second buys, a third does nothing: each
// offer's effect lands once, the price is taken whatever the money, and the money label shows a debt as
// "Money: $-" and the amount.
TEST_F(ShopTest, TwoTapsBuyAnOfferWhateverTheMoney) {
  Singleton& state = Singleton::getInstance();
  state.level = 12;
  state.money = 100;
  state.dynamiteCount = 1;
  ShopLayer* shop =
      openShop(seedFor(12, [](const Prices& p) { return p[0] && p[1] && p[2] && p[3] && p[4]; }));
  ASSERT_NE(shop, nullptr);
  const struct {
    int offer;
    int32_t Singleton::*field;
    int after;
  } cases[] = {{OfferDynamite, &Singleton::dynamiteCount, 2},
               {OfferStrength, &Singleton::strengthDrink, 1},
               {OfferClover, &Singleton::luckyClover, 1},
               {OfferRockBook, &Singleton::rockBook, 1},
               {OfferPolish, &Singleton::diamondPolish, 1}};
  int money = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offer);
    tapOffer(c.offer);
    EXPECT_EQ(shop->getOfferState(c.offer), ShopLayer::Selected);
    EXPECT_FLOAT_EQ(shop->getIcon(c.offer)->getScaleX(), scaleOf(c.offer, true));
    EXPECT_EQ(shop->getDescriptionLabel()->getString(), offerInfo(c.offer).description);
    EXPECT_EQ(state.*c.field, c.after - 1) << "not bought yet";

    forgetSounds();
    tapOffer(c.offer);
    money -= shop->getPrice(c.offer);
    EXPECT_EQ(shop->getOfferState(c.offer), ShopLayer::Bought);
    EXPECT_EQ(state.*c.field, c.after);
    EXPECT_EQ(state.money, money);
    EXPECT_EQ(shop->getMoneyLabel()->getString(), "Money: $" + std::to_string(money));
    EXPECT_EQ(shop->getDescriptionLabel()->getString(), "");
    EXPECT_EQ(shop->getIcon(c.offer)->getParent(), nullptr);
    EXPECT_EQ(shop->getPriceLabel(c.offer), nullptr);
    EXPECT_TRUE(played("normal-value.mp3"));

    tapOffer(c.offer);
    EXPECT_EQ(state.*c.field, c.after) << "bought once";
    EXPECT_EQ(state.money, money);
  }
  EXPECT_EQ(shop->getDynamiteCountLabel()->getString(), "x 2");
  EXPECT_TRUE(shop->hasBoughtDynamite());
  ASSERT_LT(money, 0);
  EXPECT_EQ(shop->getMoneyLabel()->getString(), "Money: $-" + std::to_string(-money));
}

// One offer is selected at a time: selecting another puts the first back (and its icon to its own size), and
// buying the second leaves the first as it was. A tap in the place of an offer not made is claimed and does
// nothing; one beside every offer is not claimed.
TEST_F(ShopTest, OneOfferIsSelectedAtATime) {
  ShopLayer* shop = openShop(
      seedFor(1, [](const Prices& p) { return p[OfferStrength] && p[OfferRockBook] && !p[OfferPolish]; }));
  ASSERT_NE(shop, nullptr);
  tapOffer(OfferRockBook);
  tapOffer(OfferStrength);
  EXPECT_EQ(shop->getOfferState(OfferRockBook), ShopLayer::Idle);
  EXPECT_FLOAT_EQ(shop->getIcon(OfferRockBook)->getScaleX(), 1.3f * artScale(V));
  EXPECT_EQ(shop->getOfferState(OfferStrength), ShopLayer::Selected);
  tapOffer(OfferStrength);
  EXPECT_EQ(shop->getOfferState(OfferStrength), ShopLayer::Bought);
  EXPECT_EQ(shop->getOfferState(OfferRockBook), ShopLayer::Idle);
  EXPECT_EQ(Singleton::getInstance().rockBook, 0);

  const int money = Singleton::getInstance().money;
  EXPECT_TRUE(shop->onOfferTapped(offerIconPosition(OfferPolish, V))) << "claimed";
  EXPECT_EQ(shop->getOfferState(OfferPolish), ShopLayer::Idle);
  EXPECT_EQ(Singleton::getInstance().money, money);
  EXPECT_FALSE(shop->onOfferTapped({0.7f * V.width, 0.38f * V.height}));
  EXPECT_FALSE(shop->onOfferTapped(offerIconPosition(OfferDynamite, V) + Vec2(0, -26 * artScale(V))));
}

// Next goes to the goal screen at once after a purchase (dynamite counts); with nothing bought the shop
// first shows its empty look for a second, without its hint. Next pressed again meanwhile changes nothing.
TEST_F(ShopTest, NextGoesOnAtOnceOrAfterALastLook) {
  const struct {
    const char* what;
    int buy;  // -1: nothing
  } cases[] = {{"nothing bought", -1}, {"only dynamite", OfferDynamite}, {"a boost", OfferClover}};
  mirelo::TextureCache* textures = mirelo::Director::getInstance()->getTextureCache();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShopLayer* shop =
        openShop(seedFor(1, [](const Prices& p) { return p[OfferDynamite] && p[OfferClover]; }));
    ASSERT_NE(shop, nullptr);
    if (c.buy >= 0) {
      tapOffer(c.buy);
      tapOffer(c.buy);
    }
    mirelo::ui::Button* next = findButton(shop, "next-level.png");
    tapOn(next);
    if (c.buy >= 0) {
      EXPECT_NE(waitFor<GoalLayer>(0.05), nullptr);
      continue;
    }
    EXPECT_EQ(shop->getBackground()->getTexture(), textures->getTexture("shop-bg2.jpg"));
    EXPECT_EQ(shop->getHintLabel(), nullptr);
    game_->leap(0.5f);
    tapOn(next);
    game_->leap(0.4f);
    EXPECT_EQ(game_->find<GoalLayer>(), nullptr) << "not before a second";
    game_->leap(0.2f);
    EXPECT_NE(waitFor<GoalLayer>(0.05), nullptr);
    EXPECT_EQ(timesStarted("cut-scene-2.mp3"), 1) << "one goal screen";
  }
}

}  // namespace
}  // namespace pelvarin::test
