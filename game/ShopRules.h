#pragma once

#include <array>
#include <functional>

#include "mirelo/foundation/Rect.h"
#include "mirelo/foundation/Size.h"
#include "mirelo/foundation/Vec2.h"

// The shop's rules that are numbers and texts: its five offers, how they are drawn and priced, where
// everything goes on each screen class, and where a tap on an offer lands. V is the visible size in pixels.
namespace pelvarin {

inline constexpr int kOfferCount = 5;
enum Offer : int {
  OfferDynamite = 0,
  OfferStrength = 1,
  OfferClover = 2,
  OfferRockBook = 3,
  OfferPolish = 4
};

struct OfferInfo {
  const char* frame;    // the icon's sprite frame
  float rotation;       // degrees
  float normalScale;    // times the art scale
  float selectedScale;  // times the art scale
  float x;              // the icon's centre, as a fraction of the width
  const char* description;
};
const OfferInfo& offerInfo(int offer);

// Prices are drawn with one rand() each; 0 means the offer is not made.
using RandomDraw = std::function<int()>;
int offerPrice(int offer, int level, int draw);
// Which offers are made and at what price: one draw picks an offer that is always made, each other one is
// made on an odd draw; then the made offers draw their prices in offer order.
std::array<int, kOfferCount> rollOffers(int level, const RandomDraw& draw);

// Where an offer's icon stands (its bottom centre) and its price label.
mirelo::Vec2 offerIconPosition(int offer, const mirelo::Size& V);
mirelo::Vec2 offerPricePosition(int offer, const mirelo::Size& V);
// The area a tap selects or buys an offer in: 130 by 200 around the icon's foot on a screen 1080 high,
// scaled with the screen as the icons are, so that neighbours do not overlap on small screens.
mirelo::Rect offerHitArea(const mirelo::Vec2& iconPosition, const mirelo::Size& V);

// Font sizes of the shop's texts: TrueType labels (level, money, sticks) and system-font texts.
float shopLabelFontSize(const mirelo::Size& V);
float shopTextFontSize(const mirelo::Size& V);

struct ShopLayout {
  mirelo::Vec2 hint;  // centre
  mirelo::Vec2 next;  // lower left corners from here on
  mirelo::Vec2 level;
  mirelo::Vec2 money;
  mirelo::Vec2 stick;
  mirelo::Vec2 dynamiteCount;
  mirelo::Vec2 description;
  mirelo::Size hintBox;
  mirelo::Size descriptionBox;
  mirelo::Size labelSize;  // of the level, money and stick-count labels
};
ShopLayout shopLayout(const mirelo::Size& V);

}  // namespace pelvarin
