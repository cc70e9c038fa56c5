// Label life: system-font labels through the platform rasteriser, colours, effects coming and going, font
// sources that fail, and the LabelTTF wrapper.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mirelo/render/Texture2D.h"
#include "mirelo/scene/Sprite.h"
#include "mirelo/text/FontFreeType.h"
#include "mirelo/text/Label.h"
#include "mirelo/text/LabelTTF.h"
#include "tests/mirelo/text/TextTestSupport.h"

namespace mirelo::test {
namespace {

using Pixel = ioskit::Bitmap::Pixel;

int countPixels(const ioskit::Bitmap& picture, bool (*test)(const Pixel&)) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) count += test(picture.pixel(x, y)) ? 1 : 0;
  }
  return count;
}

bool anyInk(const Pixel& p) {
  return p[0] > 25 || p[1] > 25 || p[2] > 25;
}
bool reddish(const Pixel& p) {
  return p[0] > 150 && p[1] < 80 && p[2] < 80;
}
bool blueish(const Pixel& p) {
  return p[2] > 150 && p[0] < 80 && p[1] < 80;
}

class LabelTest : public TextGLTest {
 protected:
  static Label* systemLabel(const std::string& text) {
    Label* label = Label::create();
    label->setString(text);
    label->setSystemFontName(kGameFont);
    label->setSystemFontSize(30);
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(8, 8);
    return label;
  }
};

// A system-font label is one sprite of the platform's rasterised text, in the label's font and alignment;
// its size is the texture's.
TEST_F(LabelTest, SystemFontLabelsShowTheRasterisedText) {
  Label* label = systemLabel("$650");
  const Size size = label->getContentSize();
  ASSERT_NE(label->getSystemFontSprite(), nullptr);
  EXPECT_EQ(label->getLabelType(), LabelType::STRING_TEXTURE);
  EXPECT_EQ(label->getSystemFontDefinition().fontName, kGameFont);
  EXPECT_EQ(label->getSystemFontDefinition().fontSize, 30);
  EXPECT_EQ(label->getSystemFontDefinition().alignment, TextHAlignment::Left);

  Texture2D reference;
  ASSERT_TRUE(reference.initFromText("$650", label->getSystemFontDefinition()));
  EXPECT_EQ(size.width, reference.getContentSize().width);
  EXPECT_EQ(size.height, reference.getContentSize().height);
  EXPECT_GT(countPixels(render(label), anyInk), 100);
  EXPECT_EQ(label->getDescription(), "<Label | Tag = -1, Label = '$650'>");

  // A shadow is a second sprite of the same text under it, moved by the offset.
  label->enableShadow(ColorRGBA(0, 0, 255, 255), Size(3, -3));
  EXPECT_GT(countPixels(render(label), blueish), 20);
  ASSERT_NE(label->getShadowSprite(), nullptr);
  EXPECT_TRUE(label->getShadowSprite()->getPosition().equals(Vec2(3, -3)));
  EXPECT_EQ(label->getShadowSprite()->getTexture(), label->getSystemFontSprite()->getTexture());
}

// Text is rasterised on whole pixels and sampled with linear filtering: a label whose origin falls between
// pixels is drawn from the nearest whole pixel, as crisp as one placed there, and its node keeps the
// position it was given. So for letters from a font atlas and for system-font text alike.
TEST_F(LabelTest, ALabelBetweenPixelsIsDrawnFromTheNearestPixel) {
  useTarget(120, 60);
  const struct {
    const char* kind;
    Label* label;
  } labels[] = {{"font atlas", Label::createFromFontFile("$12345", kGameFont, 28)},
                {"system font", systemLabel("$12345")}};
  for (const auto& [kind, label] : labels) {
    ASSERT_NE(label, nullptr) << kind;
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Size size = label->getContentSize();
    // The first as the top bar's money label stands on a 1136 by 640 screen (lower), then halves and
    // near-halves.
    for (const Vec2 at : {Vec2(57.98f, 30.48f), Vec2(40.5f, 20.5f), Vec2(40.3f, 19.7f), Vec2(40.7f, 20.2f)}) {
      SCOPED_TRACE(::testing::Message() << kind << " at " << at.x << ", " << at.y);
      label->setPosition(at);
      const ioskit::Bitmap drawn = render(label);
      EXPECT_TRUE(label->getPosition().equals(at));
      // The same label with its lower left corner moved onto the nearest pixel.
      const Vec2 corner(at.x - 0.5f * size.width, at.y - 0.5f * size.height);
      label->setPosition(
          Vec2(std::round(corner.x) + 0.5f * size.width, std::round(corner.y) + 0.5f * size.height));
      EXPECT_TRUE(bitmapsNear(drawn, render(label), 0, "between-pixels"));
    }
  }
}

// The text is rasterised again when the text colour changes, and only then, also when the caller's own
// definition brings a fill colour of its own.
TEST_F(LabelTest, SystemFontTextIsRasterisedAgainOnlyForANewColour) {
  Label* label = systemLabel("12");
  render(label);
  Sprite* first = label->getSystemFontSprite();
  render(label);
  EXPECT_EQ(label->getSystemFontSprite(), first);
  label->setTextColor(ColorRGBA(255, 255, 0, 255));
  render(label);
  Sprite* yellow = label->getSystemFontSprite();
  EXPECT_NE(yellow, first);
  EXPECT_EQ(label->getSystemFontDefinition().fontFillColor, ColorRGB(255, 255, 0));
  render(label);
  EXPECT_EQ(label->getSystemFontSprite(), yellow);

  SystemFontDefinition definition = label->getSystemFontDefinition();
  definition.fontFillColor = ColorRGB(255, 0, 0);
  label->setSystemFontDefinition(definition);
  EXPECT_GT(countPixels(render(label), reddish), 20);
  Sprite* red = label->getSystemFontSprite();
  render(label);
  EXPECT_EQ(label->getSystemFontSprite(), red);
}

// An outline on a system-font label is the rasteriser's stroke; taking it away keeps the label's font.
TEST_F(LabelTest, DisablingEffectsKeepsASystemFontLabelsFont) {
  Label* label = systemLabel("$650");
  label->enableOutline(ColorRGBA(255, 0, 0, 255), 2);
  EXPECT_GT(countPixels(render(label), reddish), 20);
  EXPECT_TRUE(label->getSystemFontDefinition().strokeEnabled);
  label->disableEffects();
  EXPECT_EQ(label->getSystemFontName(), kGameFont);
  EXPECT_EQ(label->getSystemFontSize(), 30);
  EXPECT_EQ(label->getEffect(), TextEffect::NONE);
  EXPECT_EQ(countPixels(render(label), reddish), 0);
  EXPECT_FALSE(label->getSystemFontDefinition().strokeEnabled);
  EXPECT_GT(label->getContentSize().width, 0);
}

// A font source that cannot be made leaves a plain system-font label ("Helvetica" 12) with the same text,
// and nothing of the font it had.
TEST_F(LabelTest, AFailedFontSourceLeavesASystemFontLabel) {
  Label* label = Label::createFromFontFile("$650", kGameFont, 40);
  ASSERT_NE(label, nullptr);
  label->setAnchorPoint(Vec2::ZERO);
  render(label);
  TtfFontConfig config = label->getTtfConfig();
  config.fontFilePath = "fonts/no-such-font.ttf";
  EXPECT_FALSE(label->setTtfConfig(config));
  EXPECT_EQ(label->getLabelType(), LabelType::STRING_TEXTURE);
  EXPECT_EQ(label->getFontAtlas(), nullptr);
  EXPECT_EQ(label->getSystemFontName(), "Helvetica");
  EXPECT_EQ(label->getSystemFontSize(), 12);
  EXPECT_EQ(label->getTtfConfig().fontFilePath, "");

  Label* fresh = Label::create();
  fresh->setString("$650");
  fresh->setAnchorPoint(Vec2::ZERO);
  EXPECT_TRUE(bitmapsNear(render(label), render(fresh), 0, "failed-source"));

  EXPECT_EQ(Label::createFromFontFile("$650", "fonts/no-such-font.ttf", 40), nullptr);
}

// Text colour tints the glyphs through the shader, the node's colour and opacity through the vertices;
// an empty text draws nothing and measures nothing.
TEST_F(LabelTest, TextColourNodeColourAndEmptyText) {
  Label* label = Label::createFromFontFile("88", kGameFont, 40);
  label->setAnchorPoint(Vec2::ZERO);
  label->setTextColor(ColorRGBA(255, 255, 0, 255));
  auto brightest = [&](int channel) {
    const ioskit::Bitmap picture = render(label);
    int best = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x)
        best = std::max(best, static_cast<int>(picture.pixel(x, y)[channel]));
    }
    return best;
  };
  EXPECT_GE(brightest(0), 253);
  EXPECT_GE(brightest(1), 253);
  EXPECT_LE(brightest(2), 2);
  label->setColor(ColorRGB(0, 255, 255));
  EXPECT_LE(brightest(0), 2);
  EXPECT_GE(brightest(1), 253);
  label->setOpacity(128);
  EXPECT_NEAR(brightest(1), 128, 3);

  label->setString("");
  EXPECT_TRUE(label->getContentSize().equals(Size::ZERO));
  EXPECT_EQ(countPixels(render(label), anyInk), 0);
}

// A letter can be had as a sprite of its own, standing where the letter stands; moving it moves the glyph.
TEST_F(LabelTest, LetterSpritesStandForTheirLetters) {
  useTarget(160, 64);
  Label* label = Label::createFromFontFile("1 1", kGameFont, 40);
  label->setAnchorPoint(Vec2::ZERO);
  const int before = countPixels(render(label), anyInk);
  Sprite* one = label->getLetter(0);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(label->getLetter(0), one);
  EXPECT_EQ(one->getTexture(), label->getPageBatchNodes()[0]->getTexture());
  EXPECT_EQ(label->getLetter(3), nullptr);
  EXPECT_EQ(label->getLetter(-1), nullptr);
  const LaidOutLetter& letter = label->getLetters()[0];
  EXPECT_FLOAT_EQ(one->getPositionX(), letter.position.x + letter.size.width / 2);

  // Moved onto the other 1, nothing is left where it stood.
  one->setPositionX(label->getLetter(2)->getPositionX());
  const ioskit::Bitmap picture = render(label);
  const int otherLeft = static_cast<int>(label->getLetters()[2].position.x);
  int leftInk = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < otherLeft; ++x) leftInk += anyInk(picture.pixel(x, y)) ? 1 : 0;
  }
  EXPECT_EQ(leftInk, 0);
  EXPECT_LT(countPixels(picture, anyInk), before);
  EXPECT_EQ(systemLabel("1")->getLetter(0), nullptr);
}

// The wrapper measures its label before any frame, and its colour reaches the label.
TEST_F(LabelTest, LabelTTFPresentsItsLabel) {
  LabelTTF* wrapper = LabelTTF::create();
  wrapper->setString("$80");
  wrapper->setFontName(kGameFont);
  wrapper->setFontSize(24);
  const Size size = wrapper->getContentSize();
  EXPECT_GT(size.width, 0);
  EXPECT_TRUE(size.equals(wrapper->getLabel()->getContentSize()));
  EXPECT_EQ(wrapper->getString(), "$80");
  wrapper->setDimensions(Size(120, 40));
  EXPECT_TRUE(wrapper->getContentSize().equals(Size(120, 40)));

  wrapper->setColor(ColorRGB(255, 0, 0));
  EXPECT_EQ(wrapper->getLabel()->getDisplayedColor(), ColorRGB(255, 0, 0));
  wrapper->setAnchorPoint(Vec2::ZERO);
  wrapper->setPosition(4, 4);
  EXPECT_GT(countPixels(render(wrapper), reddish), 20);
  EXPECT_EQ(wrapper->getDescription().rfind("<LabelTTF | FontName = " + std::string(kGameFont), 0), 0u);
}

// The director's reset closes the FreeType library once no label holds a TrueType font.
TEST_F(LabelTest, DirectorResetShutsFreeTypeDown) {
  Label::createFromFontFile("1", kGameFont, 20)->getContentSize();
  ASSERT_TRUE(FontFreeType::isLibraryInitialized());
  pool_->clear();
  Director::getInstance()->reset();
  EXPECT_FALSE(FontFreeType::isLibraryInitialized());
}

}  // namespace
}  // namespace mirelo::test
