// The shop's texts are drawn in the bundle's narrow display fonts at sizes and places fixed per screen class:
// on every class the texts must fit where they are put, whole and apart from one another. A wider stand-in
// font makes the top row run together and cuts the descriptions short.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "game/MenuLayout.h"
#include "game/ShopLayer.h"
#include "game/ShopRules.h"
#include "game/Singleton.h"
#include "ioskit/text/Font.h"
#include "ioskit/text/TextDrawing.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/scene/Sprite.h"
#include "mirelo/text/Label.h"
#include "tests/support/GameDriver.h"

namespace support {
// Names the screen in a failure, instead of its bytes.
static void PrintTo(const GameDriver::Screen& screen, std::ostream* out) {
  *out << screen.width << "x" << screen.height;
}
}  // namespace support

namespace pelvarin {
namespace {

using mirelo::Rect;
using mirelo::Size;
using mirelo::Vec2;

const support::GameDriver::Screen kScreens[] = {
    {1136, 640, 2}, {960, 640, 2}, {2048, 1536, 2}, {2208, 1242, 3}};

constexpr double kUnbounded = 1e9;

bool overlap(const Rect& a, const Rect& b) {
  return a.getMaxX() > b.getMinX() && b.getMaxX() > a.getMinX() && a.getMaxY() > b.getMinY() &&
         b.getMaxY() > a.getMinY();
}

// The shop's system-font texts as they are laid out: wrapped to the box width, line by line.
ioskit::Size measured(const std::string& text, const Size& box, float fontSize) {
  auto font = ioskit::Font::fontWithName("Marker Felt", fontSize);
  if (!font) return {kUnbounded, kUnbounded};
  const double width = box.width > 0 ? static_cast<double>(static_cast<unsigned>(box.width)) : kUnbounded;
  return ioskit::measureText(text, {width, kUnbounded}, *font);
}

// Lines that do not fit a text's box are not drawn: every description and the hint must fit whole.
TEST(TextFitTest, EveryShopTextFitsItsBoxWhole) {
  for (const auto& screen : kScreens) {
    const Size V(static_cast<float>(screen.width), static_cast<float>(screen.height));
    SCOPED_TRACE(::testing::Message() << screen.width << "x" << screen.height);
    const ShopLayout at = shopLayout(V);
    const float size = shopTextFontSize(V);
    std::vector<std::pair<std::string, Size>> texts = {{"Double click to buy the item!!!", at.hintBox}};
    for (int offer = 0; offer < kOfferCount; ++offer)
      texts.emplace_back(offerInfo(offer).description, at.descriptionBox);
    for (const auto& [text, box] : texts) {
      const ioskit::Size needed = measured(text, box, size);
      EXPECT_LE(needed.height, static_cast<unsigned>(box.height)) << text;
    }

    // The dearest prices a shop of level 12 or later can ask, under neighbouring icons.
    const char* dearest[kOfferCount] = {"$600", "$600", "$150", "$150", "$1000"};
    for (int offer = 0; offer + 1 < kOfferCount; ++offer) {
      const double halves = (measured(dearest[offer], Size::ZERO, size).width +
                             measured(dearest[offer + 1], Size::ZERO, size).width) /
                            2;
      const double apart = offerPricePosition(offer + 1, V).x - offerPricePosition(offer, V).x;
      EXPECT_LT(halves, apart) << "the prices of offers " << offer << " and " << offer + 1 << " touch";
    }
  }
}

// The top row (or column) of a long run: level, money and the sticks carried stay clear of one another and
// of the screen's edges. One screen class a case, each on its own game shell.
class ShopTopTextsTest : public ::testing::TestWithParam<support::GameDriver::Screen> {};

TEST_P(ShopTopTextsTest, TheTopTextsOfALongRunStayApart) {
  Singleton& state = Singleton::getInstance();
  state.resetRun();
  state.level = 30;
  state.money = goalForLevel(30) + 999;
  state.dynamiteCount = 12;
  support::GameDriver game;
  ASSERT_TRUE(game.start(GetParam(), [] { return ShopLayer::createScene(); }));
  game.step(1);
  ShopLayer* shop = game.find<ShopLayer>();
  ASSERT_NE(shop, nullptr);
  const Size V = game.visibleSize();
  const Vec2 stickAt = shopLayout(V).stick;
  mirelo::Node* stick = nullptr;
  for (mirelo::Node* child : shop->getChildren())
    if (dynamic_cast<mirelo::Sprite*>(child) && child->getPosition().equals(stickAt)) stick = child;
  ASSERT_NE(stick, nullptr);

  const struct {
    const char* name;
    mirelo::Node* node;
  } parts[] = {{"level", shop->getLevelLabel()},
               {"money", shop->getMoneyLabel()},
               {"stick", stick},
               {"sticks carried", shop->getDynamiteCountLabel()}};
  for (const auto& part : parts) {
    const Rect box = part.node->getBoundingBox();
    EXPECT_GT(box.size.width, 0) << part.name;
    EXPECT_GE(box.getMinX(), 0) << part.name;
    EXPECT_LE(box.getMaxX(), V.width) << part.name;
    EXPECT_LE(box.getMaxY(), V.height) << part.name;
  }
  for (size_t a = 0; a < std::size(parts); ++a)
    for (size_t b = a + 1; b < std::size(parts); ++b)
      EXPECT_FALSE(overlap(parts[a].node->getBoundingBox(), parts[b].node->getBoundingBox()))
          << parts[a].name << " runs into " << parts[b].name;
}

INSTANTIATE_TEST_SUITE_P(EveryScreenClass, ShopTopTextsTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace pelvarin
