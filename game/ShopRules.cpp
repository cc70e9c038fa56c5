/*
 * Turns the shop's fixed tables into the numbers the screen needs: which offers appear and at what
 * price, where each icon, price and text stands for a visible size V, and the area a tap must land
 * in. Prices come from kPrices by level band, and the random numbers come from a draw function the
 * caller passes in, so fixed draws give fixed offers. Positions are fractions of V, and a few
 * items move on the wide layout.
 */
#include "game/ShopRules.h"

#include "game/MenuLayout.h"
#include "game/ScreenClass.h"

namespace pelvarin {

using mirelo::Rect;
using mirelo::Size;
using mirelo::Vec2;

namespace {

// Indexed by the Offer enum, so the rows must keep its order. Only dynamite is drawn rotated, and
// the x fractions place the icons left to right from 0.12 to 0.50 of the width.
const OfferInfo kOffers[kOfferCount] = {
    {"Stick.png", 20, 1.2f, 1.5f, 0.12f,
     "After you have grabbed onto something with your claw, touch dynamite area to throw a piece of dynamite "
     "at "
     "it and blow it up."},
    {"MinerStrength.png", 0, 1.2f, 1.5f, 0.21f,
     "Strength drink. The Miner will reel up objects a little faster on the next level. The drink only lasts "
     "for one level."},
    {"CloverBonus.png", 0, 1.4f, 1.7f, 0.30f,
     "Lucky Clover. This will increase the chances of getting something good out of the grab bags on the "
     "next "
     "level. This is only good for one level."},
    {"RockBonus.png", 0, 1.3f, 1.6f, 0.39f,
     "Rock Collectors book. Rocks will be worth three times as much money on the next level. This is only "
     "good "
     "for one level."},
    {"DiamondBonus.png", 0, 1.5f, 1.8f, 0.50f,
     "Diamond Polish. Durring the next level diamonds will be worth more money. Only good for one level."},
};

// The cheapest price and the number of prices above it, up to level 11 and from level 12 on.
struct PriceRange {
  int base, spread;
};
// A price runs from base to base + spread - 1, so {10, 391} gives 10 to 400 and {100, 901} gives
// 100 to 1000. No base is 0, so a made offer is never read as not made.
constexpr PriceRange kPrices[kOfferCount][2] = {
    {{10, 391}, {10, 591}}, {{100, 301}, {100, 501}}, {{10, 91}, {10, 141}},
    {{10, 91}, {10, 141}},  {{50, 451}, {100, 901}},
};

bool wideTablet(const Size& V) {
  return isTabletWidth(V) || isThreeTwoScreen(V);
}

}  // namespace

const OfferInfo& offerInfo(int offer) {
  return kOffers[offer];
}

int offerPrice(int offer, int level, int draw) {
  // Levels up to 11 use the first band and level 12 on uses the second. Offer 0 with draw 1000
  // costs 10 + 1000 % 391 = 228 on level 11, and 10 + 1000 % 591 = 419 on level 12.
  const PriceRange& range = kPrices[offer][level >= 12 ? 1 : 0];
  return range.base + draw % range.spread;
}

std::array<int, kOfferCount> rollOffers(int level, const RandomDraw& draw) {
  std::array<bool, kOfferCount> made{};
  const int sure = draw() % kOfferCount;
  // The sure offer uses no coin draw because || stops early. The draws are therefore one pick,
  // then four coins, then one price draw per made offer. A first draw of 7 makes offer 2 the sure
  // one.
  for (int i = 0; i < kOfferCount; ++i) made[i] = i == sure || draw() % 2 == 1;
  std::array<int, kOfferCount> prices{};
  for (int i = 0; i < kOfferCount; ++i)
    if (made[i]) prices[i] = offerPrice(i, level, draw());
  return prices;
}

Vec2 offerIconPosition(int offer, const Size& V) {
  return {kOffers[offer].x * V.width, 0.38f * V.height};
}

Vec2 offerPricePosition(int offer, const Size& V) {
  return {kOffers[offer].x * V.width, 0.28f * V.height};
}

Rect offerHitArea(const Vec2& iconPosition, const Size& V) {
  const float s = artScale(V);
  // With scale 1 and an icon at (432, 410), the area spans x from 367 to 497 and y from 385 to
  // 585.
  return Rect(iconPosition.x - 65 * s, iconPosition.y - 25 * s, 130 * s, 200 * s);
}

float shopLabelFontSize(const Size& V) {
  return sizeForScreenClass(V, 80, 64, 40);
}

float shopTextFontSize(const Size& V) {
  // In every screen class these sizes are 0.9 of the label sizes above.
  return sizeForScreenClass(V, 72, 57.6f, 36);
}

ShopLayout shopLayout(const Size& V) {
  auto at = [&V](float x, float y) { return Vec2(x * V.width, y * V.height); };
  ShopLayout layout{at(0.40f, 0.76f),
                    at(0.82f, 0.82f),
                    at(0.02f, 0.91f),
                    at(0.02f, 0.84f),
                    at(0.008f, 0.78f),
                    at(0.045f, 0.77f),
                    at(0.1f, 0.02f),
                    Size(0.4f * V.width, 0.18f * V.height),
                    Size(0.8f * V.width, 0.18f * V.height),
                    Size(0.1f * V.width, 0.1f * V.height)};
  // Only these five positions move; the level, the description and the three sizes keep the values
  // set above.
  if (wideTablet(V)) {
    layout.hint = at(0.44f, 0.78f);
    layout.next = at(0.76f, 0.84f);
    layout.money = at(0.16f, 0.91f);
    layout.stick = at(0.38f, 0.92f);
    layout.dynamiteCount = at(0.42f, 0.91f);
  }
  return layout;
}

}  // namespace pelvarin
