#pragma once

#include <array>

#include "game/ShopRules.h"
#include "mirelo/foundation/Vector.h"
#include "mirelo/scene/Layer.h"
#include "mirelo/scene/Sprite.h"

namespace mirelo {
class Label;
class LabelTTF;
class Scene;
}  // namespace mirelo

namespace pelvarin {

// The shop between two levels: up to five offers (a stick of dynamite and four one-level boosts), each at a
// random price. A first tap on an offer selects it (it grows and its description shows), a second buys it,
// whatever the money. Next goes on to the goal screen of the coming level, after a second's look at the
// empty shop when nothing was bought.
class ShopLayer : public mirelo::Layer {
 public:
  enum OfferState : int { Idle = 0, Selected = 1, Bought = 2 };

  ShopLayer() = default;
  ~ShopLayer() override;

  // Null, with a log line, when the screen cannot be built.
  static mirelo::Scene* createScene();
  static ShopLayer* create();
  bool init() override;
  void rollOffers();
  // False when a text the shop keeps up to date cannot be made.
  bool buildPanel();
  bool setupItems();
  // The offer tap handler: true (the touch is claimed) when it lands on an offer's place, made or not.
  bool onOfferTapped(const mirelo::Vec2& location);
  void onNextLevelClicked();
  void goToGoal(float dt);

  int getPrice(int offer) const { return prices_[offer]; }
  int getOfferState(int offer) const { return offerStates_[offer]; }
  mirelo::Sprite* getIcon(int offer) const { return icons_.at(offer); }
  mirelo::LabelTTF* getPriceLabel(int offer) const { return priceLabels_[offer]; }
  mirelo::LabelTTF* getDescriptionLabel() const { return descriptionLabel_; }
  mirelo::LabelTTF* getHintLabel() const { return hintLabel_; }
  mirelo::Label* getLevelLabel() const { return levelLabel_; }
  mirelo::Label* getMoneyLabel() const { return moneyLabel_; }
  mirelo::Label* getDynamiteCountLabel() const { return dynamiteCountLabel_; }
  mirelo::Sprite* getBackground() const { return background_; }
  bool hasBoughtDynamite() const { return boughtDynamite_; }

 private:
  void select(int offer);
  void buy(int offer);
  mirelo::LabelTTF* makeText(const std::string& text, const mirelo::Vec2& anchor,
                             const mirelo::Vec2& position, const mirelo::Size& box,
                             const mirelo::ColorRGB& colour);
  mirelo::Label* makeCountLabel(const std::string& text, const mirelo::Vec2& position);

  mirelo::Sprite* background_ = nullptr;
  mirelo::Vector<mirelo::Sprite*> icons_;
  std::array<int, kOfferCount> offerStates_{};
  std::array<int, kOfferCount> prices_{};
  // Only the labels of offers made are on the screen; the others are null.
  std::array<mirelo::LabelTTF*, kOfferCount> priceLabels_{};
  mirelo::LabelTTF* descriptionLabel_ = nullptr;
  mirelo::LabelTTF* hintLabel_ = nullptr;  // null once removed
  mirelo::Label* levelLabel_ = nullptr;
  mirelo::Label* moneyLabel_ = nullptr;
  mirelo::Label* dynamiteCountLabel_ = nullptr;
  bool boughtDynamite_ = false;
  bool leaving_ = false;  // Next has handed over to the goal screen
};

}  // namespace pelvarin
