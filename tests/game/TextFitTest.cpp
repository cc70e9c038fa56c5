// The screens' texts are drawn in the bundle's narrow display fonts at sizes and places fixed per screen class:
// on every class the texts must fit where they are put, whole and apart from one another, and inside the
// places the art leaves for them. A wider stand-in font makes the shop's top row run together and cuts the
// descriptions short; a tablet's sizes given for 2048 pixels across overflow everything on 1024 x 768.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/EndLayer.h"
#include "game/GameLayer.h"
#include "game/GoalLayer.h"
#include "game/MenuLayout.h"
#include "game/ShopLayer.h"
#include "game/ShopRules.h"
#include "game/Singleton.h"
#include "ioskit/text/Font.h"
#include "ioskit/text/TextDrawing.h"
#include "mirelo/foundation/AffineTransform.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/scene/Sprite.h"
#include "mirelo/text/Label.h"
#include "mirelo/text/LabelTTF.h"
#include "mirelo/ui/ImageView.h"
#include "tests/game/ScreenTestSupport.h"
#include "tests/support/GameDriver.h"
#include "tests/support/UndrawnFrames.h"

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

// Every screen class: the two tablets (1024 x 768 at scale 1 and 2048 x 1536), the phone, the 3:2 screen and
// the large phone.
const support::GameDriver::Screen kScreens[] = {
    {1024, 768, 1}, {2048, 1536, 2}, {1136, 640, 2}, {960, 640, 2}, {2208, 1242, 3}};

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

// ---- every text of the screens around a level, as laid out ----

// A node's bounding box in screen coordinates.
Rect onScreen(mirelo::Node* node) {
  const Size size = node->getContentSize();
  return mirelo::rectApplyAffineTransform(Rect(0, 0, size.width, size.height),
                                          node->getNodeToWorldAffineTransform());
}

// A rectangle of a picture, given as the art draws it (in its pixels, from the top left), on the screen.
Rect onScreen(mirelo::Node* picture, const Rect& art) {
  const float height = picture->getContentSize().height;
  return mirelo::rectApplyAffineTransform(
      Rect(art.getMinX(), height - art.getMaxY(), art.size.width, art.size.height),
      picture->getNodeToWorldAffineTransform());
}

std::string describe(const Rect& r) {
  std::ostringstream out;
  out << "x " << r.getMinX() << ".." << r.getMaxX() << ", y " << r.getMinY() << ".." << r.getMaxY();
  return out.str();
}

// Inside, give or take the rounding of a glyph's place to whole pixels.
::testing::AssertionResult inside(const Rect& inner, const Rect& outer) {
  constexpr float kSlack = 0.5f;
  if (inner.getMinX() >= outer.getMinX() - kSlack && inner.getMaxX() <= outer.getMaxX() + kSlack &&
      inner.getMinY() >= outer.getMinY() - kSlack && inner.getMaxY() <= outer.getMaxY() + kSlack)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << describe(inner) << " leaves " << describe(outer);
}

std::string textOf(mirelo::Node* node) {
  if (auto* ttf = dynamic_cast<mirelo::LabelTTF*>(node)) return ttf->getString();
  return static_cast<mirelo::Label*>(node)->getString();
}

// The texts under a node: its TrueType labels and its system-font texts (not the label inside each of those).
void collectTexts(mirelo::Node* node, std::vector<mirelo::Node*>& texts) {
  for (mirelo::Node* child : node->getChildren()) {
    if (dynamic_cast<mirelo::LabelTTF*>(child) || dynamic_cast<mirelo::Label*>(child)) {
      texts.push_back(child);
    } else {
      collectTexts(child, texts);
    }
  }
}

mirelo::ui::ImageView* findImage(mirelo::Node* node, const std::string& file) {
  auto* image = dynamic_cast<mirelo::ui::ImageView*>(node);
  if (image && image->getTextureName() == file) return image;
  for (mirelo::Node* child : node->getChildren())
    if (mirelo::ui::ImageView* found = findImage(child, file)) return found;
  return nullptr;
}

// The lines of a system-font text as they are laid out in its box: wrapped to its width, from its top left.
// Their height may pass the box's, and then the lines that do not fit are not drawn.
Rect linesOnScreen(mirelo::LabelTTF* text) {
  const mirelo::Label* label = text->getLabel();
  std::string font = label->getSystemFontName();
  font = font.substr(0, font.rfind(".ttf"));
  auto face = ioskit::Font::fontWithName(font, label->getSystemFontSize());
  if (!face) return Rect(0, 0, kUnbounded, kUnbounded);
  const Size box = label->getDimensions();
  const ioskit::Size needed = ioskit::measureText(
      text->getString(), {box.width > 0 ? std::floor(box.width) : kUnbounded, kUnbounded}, *face);
  const Rect area = onScreen(text);
  return Rect(area.getMinX(), area.getMaxY() - static_cast<float>(needed.height),
              static_cast<float>(needed.width), static_cast<float>(needed.height));
}

// Every text of the running scene lies on the screen, and a system-font text shows all its lines.
void expectEveryTextOnTheScreen(const support::GameDriver& game) {
  const Size V = game.visibleSize();
  const Rect screen(0, 0, V.width, V.height);
  std::vector<mirelo::Node*> texts;
  collectTexts(game.runningScene(), texts);
  for (mirelo::Node* text : texts) {
    const std::string shown = textOf(text);
    if (shown.empty() || !text->isVisible()) continue;
    EXPECT_TRUE(inside(onScreen(text), screen)) << shown;
    if (auto* ttf = dynamic_cast<mirelo::LabelTTF*>(text)) {
      EXPECT_EQ(ttf->getLabel()->getHorizontalAlignment(), mirelo::TextHAlignment::Left);
      EXPECT_EQ(ttf->getLabel()->getVerticalAlignment(), mirelo::TextVAlignment::Top);
      EXPECT_TRUE(inside(linesOnScreen(ttf), onScreen(ttf))) << "lines cut off: " << shown;
    }
  }
}

// Where the art leaves room for a text, as tools/assets draws it: the dark slots of the top bar's boards and
// the goal's plaque, each with its dark outline (half the stroke's width outside), and the hint's sign on the
// shop's wall.
Rect outlined(float centreX, float centreY, float width, float height, float stroke) {
  return Rect(centreX - (width + stroke) / 2, centreY - (height + stroke) / 2, width + stroke,
              height + stroke);
}
const Rect kMoneySlot = outlined(98, 92, 168, 56, 3), kGoalSlot = outlined(276, 92, 168, 56, 3);
const Rect kLevelSlot = outlined(170, 92, 96, 56, 3), kTimeSlot = outlined(288, 92, 104, 56, 3);
const Rect kGoalPlaque = outlined(450, 336, 560, 148, 5);
const Rect kHintSign(550, 108, 780, 154);

// Every screen of a level's round on one screen class, with the longest texts a long run brings: each text
// lies inside the place its board (or sign) has for it, every other one on the screen, and the shop's
// texts show all their lines. One screen class a case, each on its own game shell.
class ScreenTextsTest : public ::testing::TestWithParam<support::GameDriver::Screen> {};

TEST_P(ScreenTextsTest, EveryTextLiesInsideItsBoardOrTheScreen) {
  Singleton& state = Singleton::getInstance();
  state.resetRun();
  state.level = 30;  // a goal of six digits: $126075
  state.money = goalForLevel(30) + 999;
  state.dynamiteCount = 12;
  support::GameDriver game;
  ASSERT_TRUE(game.start(GetParam(), [] { return GameLayer::createScene(); }));
  support::UndrawnFrames undrawn;  // the texts are read from the laid-out nodes, not from the picture
  game.step(1);

  {
    SCOPED_TRACE("top bar");
    GameLayer* play = game.find<GameLayer>();
    ASSERT_NE(play, nullptr);
    mirelo::ui::ImageView* left = findImage(play, "left-board.png");
    mirelo::ui::ImageView* right = findImage(play, "right-board.png");
    ASSERT_TRUE(left && right);
    const struct {
      const char* name;
      mirelo::Node* label;
      mirelo::Node* board;
      Rect slot;
    } hud[] = {{"money", play->getMoneyLabel(), left, kMoneySlot},
               {"goal", play->getGoalLabel(), left, kGoalSlot},
               {"level", play->getLevelLabel(), right, kLevelSlot},
               {"time", play->getTimeLabel(), right, kTimeSlot}};
    for (const auto& h : hud)
      EXPECT_TRUE(inside(onScreen(h.label), onScreen(h.board, h.slot))) << h.name << " " << textOf(h.label);
    expectEveryTextOnTheScreen(game);
  }
  {
    SCOPED_TRACE("goal screen");
    ASSERT_TRUE(game.show([] { return GoalLayer::createScene(); }));
    game.step(1);  // the slide's first step, at its start
    game.leap(1);  // the board and the goal have slid in
    GoalLayer* goal = game.find<GoalLayer>();
    ASSERT_NE(goal, nullptr);
    mirelo::ui::ImageView* board = findImage(goal, "next-goal-board.png");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(goal->getGoalLabel()->getString(), "$126075");
    EXPECT_TRUE(inside(onScreen(goal->getGoalLabel()), onScreen(board, kGoalPlaque)));
    expectEveryTextOnTheScreen(game);
  }
  for (int gameOver : {0, 1}) {
    SCOPED_TRACE(gameOver ? "game over" : "level passed");
    ASSERT_TRUE(game.show([gameOver] { return EndLayer::createScene(gameOver); }));
    game.step(1);
    game.leap(1);
    expectEveryTextOnTheScreen(game);
  }
  {
    SCOPED_TRACE("shop");
    // All five offers made, so that each description is shown in turn.
    unsigned seed = 1;
    for (;; ++seed) {
      std::srand(seed);
      const auto prices = rollOffers(state.level, [] { return std::rand(); });
      if (std::count(prices.begin(), prices.end(), 0) == 0) break;
    }
    std::srand(seed);
    ASSERT_TRUE(game.show([] { return ShopLayer::createScene(); }));
    ShopLayer* shop = game.find<ShopLayer>();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(inside(linesOnScreen(shop->getHintLabel()), onScreen(shop->getBackground(), kHintSign)));
    expectEveryTextOnTheScreen(game);
    const Size V = game.visibleSize();
    for (int offer = 0; offer < kOfferCount; ++offer) {
      SCOPED_TRACE(offer);
      game.tap(test::offerTouchPoint(offer, V));
      game.step(1);
      ASSERT_EQ(shop->getDescriptionLabel()->getString(), offerInfo(offer).description);
      expectEveryTextOnTheScreen(game);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryScreenClass, ScreenTextsTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace pelvarin
