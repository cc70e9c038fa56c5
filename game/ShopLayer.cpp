/*
 * The shop screen between levels. init clears the previous visit's boosts in the Singleton, rolls
 * this level's prices, builds the panel and shelf, and listens for touches. The first tap on a
 * stocked offer selects it: the icon is enlarged and its description shown. A second tap on a
 * selected offer buys it, which updates the Singleton and the labels. Next goes to the goal
 * screen; if nothing was bought, it first shows the empty shop and moves on through the scheduled
 * goToGoal. leaving_ keeps the scene from being replaced twice.
 */
#include "game/ShopLayer.h"

#include <cstdlib>
#include <string>

#include "game/Create.h"
#include "game/GameFonts.h"
#include "game/GoalLayer.h"
#include "game/MenuLayout.h"
#include "game/ScreenClass.h"
#include "game/Screens.h"
#include "game/Singleton.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventListenerTouchOneByOne.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/foundation/Touch.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/text/Label.h"
#include "mirelo/text/LabelTTF.h"
#include "mirelo/ui/Button.h"

namespace pelvarin {

using mirelo::Size;
using mirelo::Vec2;

namespace {

std::string moneyText(int money) {
  return "Money: $" + std::to_string(money);
}

std::string sticksText(int count) {
  return "x " + std::to_string(count);
}

}  // namespace

ShopLayer::~ShopLayer() = default;

mirelo::Scene* ShopLayer::createScene() {
  // When create fails, sceneWith logs the "shop" and returns null.
  return sceneWith(create(), "shop");
}

ShopLayer* ShopLayer::create() {
  return createNode<ShopLayer>([](ShopLayer* layer) { return layer->init(); });
}

bool ShopLayer::init() {
  if (!Layer::init()) return false;
  // Dynamite is a count that carries over and is not cleared, so this flag alone records whether
  // this visit bought any.
  boughtDynamite_ = false;
  // Boosts last one level: whatever the last visit sold has been used up.
  Singleton& state = Singleton::getInstance();
  state.strengthDrink = state.luckyClover = state.rockBook = state.diamondPolish = 0;
  // Prices are rolled after the reset and before the shelf is built, because setupItems reads
  // prices_.
  rollOffers();
  return buildPanel() && setupItems();
}

void ShopLayer::rollOffers() {
  // The prices depend on the level and on std::rand. A price of zero or below leaves that offer
  // off the shelf.
  prices_ = pelvarin::rollOffers(Singleton::getInstance().level, [] { return std::rand(); });
}

mirelo::LabelTTF* ShopLayer::makeText(const std::string& text, const Vec2& anchor, const Vec2& position,
                                      const Size& box, const mirelo::ColorRGB& colour) {
  mirelo::LabelTTF* label = mirelo::LabelTTF::create();
  if (!label) return nullptr;
  label->setFontName(kTextFont);
  label->setFontSize(shopTextFontSize(visibleSize()));
  label->setDimensions(box);
  label->setString(text);
  label->setAnchorPoint(anchor);
  label->setPosition(position);
  label->setColor(colour);
  return label;
}

mirelo::Label* ShopLayer::makeCountLabel(const std::string& text, const Vec2& position) {
  const Size V = visibleSize();
  mirelo::Label* label = makeLabel(text, shopLabelFontSize(V), kTitleFont);
  if (!label) return nullptr;
  label->setAnchorPoint({0.0f, 0.0f});
  label->setContentSize(shopLayout(V).labelSize);
  label->setColor(mirelo::ColorRGB::WHITE);
  label->setPosition(position);
  return label;
}

bool ShopLayer::buildPanel() {
  const Size V = visibleSize();
  const float scale = artScale(V);
  const ShopLayout at = shopLayout(V);
  const Singleton& state = Singleton::getInstance();

  background_ = mirelo::Sprite::createFromFile("shop-bg.jpg");
  if (!background_) {
    // The empty shop's second look still needs a sprite to show it on.
    mirelo::logMessage("The image shop-bg.jpg is missing");
    background_ = mirelo::Sprite::create();
    if (!background_) return false;
  }
  background_->setAnchorPoint({0.5f, 0.5f});
  background_->setScale(scale);
  background_->setPosition({0.5f * V.width, 0.5f * V.height});
  addChild(background_);

  hintLabel_ =
      makeText("Double click to buy the item!!!", {0.5f, 0.5f}, at.hint, at.hintBox, mirelo::ColorRGB::BLACK);
  if (hintLabel_) addChild(hintLabel_);

  mirelo::ui::Button* next = makeButton("next-level.png", "next-level-selected.png", at.next, scale,
                                        [this] { onNextLevelClicked(); });
  levelLabel_ = makeCountLabel("Level: " + std::to_string(state.level), at.level);
  moneyLabel_ = makeCountLabel(moneyText(state.money), at.money);
  dynamiteCountLabel_ = makeCountLabel(sticksText(state.dynamiteCount), at.dynamiteCount);
  // Without Next there is no way out, and the labels are kept up to date with every purchase.
  if (!next || !levelLabel_ || !moneyLabel_ || !dynamiteCountLabel_) return false;
  addChild(next);
  addChild(levelLabel_);
  addChild(moneyLabel_);
  if (mirelo::Sprite* stick = mirelo::Sprite::createFromFrameName("Stick.png")) {
    stick->setAnchorPoint({0.0f, 0.0f});
    stick->setScale(0.5f * scale);
    stick->setRotation(20);
    stick->setPosition(at.stick);
    addChild(stick);
  }
  addChild(dynamiteCountLabel_);
  return true;
}

bool ShopLayer::setupItems() {
  const Size V = visibleSize();
  const float scale = artScale(V);
  for (int i = 0; i < kOfferCount; ++i) {
    const OfferInfo& offer = offerInfo(i);
    mirelo::Sprite* icon = mirelo::Sprite::createFromFrameName(offer.frame);
    if (!icon) {
      // Its place on the shelf is still there to tap.
      mirelo::logMessage("The shop's frame %s is missing", offer.frame);
      icon = mirelo::Sprite::create();
      if (!icon) return false;
    }
    icon->setPosition(offerIconPosition(i, V));
    icon->setAnchorPoint({0.5f, 0.0f});
    icon->setScale(offer.normalScale * scale);
    icon->setRotation(offer.rotation);
    // Every icon goes into icons_, even for offers that are not stocked, so that icons_.at(i)
    // matches offer i in onOfferTapped and select.
    icons_.pushBack(icon);
    // An offer that is not stocked gets neither a visible icon nor a price label.
    if (prices_[i] <= 0) continue;
    addChild(icon);
    priceLabels_[i] = makeText("$" + std::to_string(prices_[i]), {0.5f, 0.0f}, offerPricePosition(i, V),
                               Size::ZERO, mirelo::ColorRGB::WHITE);
    if (priceLabels_[i]) addChild(priceLabels_[i]);
  }
  const ShopLayout at = shopLayout(V);
  descriptionLabel_ = makeText("", {0.0f, 0.0f}, at.description, at.descriptionBox, mirelo::ColorRGB::WHITE);
  if (!descriptionLabel_) return false;
  addChild(descriptionLabel_);
  // Every offer starts Idle, so each offer's first tap selects it.
  offerStates_.fill(Idle);

  auto* listener = mirelo::EventListenerTouchOneByOne::create();
  if (!listener) return false;
  // A tap that lands on an offer is swallowed. A tap elsewhere returns false and passes on.
  listener->setSwallowTouches(true);
  listener->setBeganCallback(
      [this](mirelo::Touch* touch, mirelo::Event*) { return onOfferTapped(touch->getLocation()); });
  getEventDispatcher()->addNodeListener(listener, this);
  return true;
}

bool ShopLayer::onOfferTapped(const Vec2& location) {
  const Size V = visibleSize();
  for (int i = 0; i < kOfferCount; ++i) {
    // The hit area comes from the icon's position, so a tap on an unstocked or bought offer's
    // place is still swallowed but does nothing.
    if (!offerHitArea(icons_.at(i)->getPosition(), V).containsPoint(location)) continue;
    if (prices_[i] > 0 && offerStates_[i] != Bought) {
      // Only a second tap on the already selected offer buys it, which gives the hint's double
      // tap.
      if (offerStates_[i] == Selected) {
        buy(i);
      } else {
        select(i);
      }
    }
    return true;
  }
  return false;
}

void ShopLayer::select(int offer) {
  const float scale = artScale(visibleSize());
  for (int i = 0; i < kOfferCount; ++i) {
    const OfferInfo& info = offerInfo(i);
    // The chosen icon grows and every other icon returns to its normal scale. Any other Selected
    // offer goes back to Idle, so at most one offer is selected at a time.
    icons_.at(i)->setScale((i == offer ? info.selectedScale : info.normalScale) * scale);
    if (i != offer && offerStates_[i] == Selected) offerStates_[i] = Idle;
  }
  descriptionLabel_->setString(offerInfo(offer).description);
  offerStates_[offer] = Selected;
}

void ShopLayer::buy(int offer) {
  // Marked first: whatever taps follow, an offer is paid for once.
  offerStates_[offer] = Bought;
  descriptionLabel_->setString("");
  // The icon stays in icons_, so its hit area remains; the Bought state makes later taps on it do
  // nothing.
  removeChild(icons_.at(offer), true);
  if (priceLabels_[offer]) removeChild(priceLabels_[offer], true);
  // Cleared so the removed label is never used again.
  priceLabels_[offer] = nullptr;
  playSound("normal-value.mp3");

  Singleton& state = Singleton::getInstance();
  switch (offer) {
    case OfferDynamite:
      state.dynamiteCount += 1;
      boughtDynamite_ = true;
      break;
    case OfferStrength:
      state.strengthDrink = 1;
      break;
    case OfferClover:
      state.luckyClover = 1;
      break;
    case OfferRockBook:
      state.rockBook = 1;
      break;
    case OfferPolish:
      state.diamondPolish = 1;
      break;
  }
  // No test of the money: a purchase may take it below zero, and the debt carries over.
  state.money -= prices_[offer];
  moneyLabel_->setString(moneyText(state.money));
  // Only dynamite changes the stick count, so only that purchase updates its label.
  if (offer == OfferDynamite) dynamiteCountLabel_->setString(sticksText(state.dynamiteCount));
}

void ShopLayer::onNextLevelClicked() {
  // Once a scene change has succeeded, further clicks are ignored.
  if (leaving_) return;
  const Singleton& state = Singleton::getInstance();
  // The flags were zeroed in init, so they reflect only this visit's purchases.
  const bool boughtNothing = !state.strengthDrink && !state.rockBook && !state.diamondPolish &&
                             !state.luckyClover && !boughtDynamite_;
  if (boughtNothing) {
    // A last look at the empty shop before going on.
    background_->setTextureFile("shop-bg2.jpg");
    if (hintLabel_) removeChild(hintLabel_, true);
    hintLabel_ = nullptr;
    // Calls goToGoal after one second. It keeps calling until a change succeeds or fails, since
    // either outcome ends the repeats.
    schedule(static_cast<mirelo::ScheduleSelector>(&ShopLayer::goToGoal), 1);
    return;
  }
  // leaving_ is set only on success, so a failed build lets Next try again.
  if (changeScene(GoalLayer::createScene(), "goal screen")) leaving_ = true;
}

void ShopLayer::goToGoal(float) {
  // Guards against a click on Next having already changed the scene while the timer was pending.
  if (leaving_) return;
  if (changeScene(GoalLayer::createScene(), "goal screen")) {
    leaving_ = true;
  } else {
    // Tried once; Next tries again.
    unschedule(static_cast<mirelo::ScheduleSelector>(&ShopLayer::goToGoal));
  }
}

}  // namespace pelvarin
