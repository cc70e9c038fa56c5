// Outline, shadow, glow and distance fields of TrueType labels, as they show in the picture read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "mirelo/render/GLProgram.h"
#include "mirelo/render/GLProgramCache.h"
#include "mirelo/text/Label.h"
#include "tests/mirelo/text/TextTestSupport.h"

namespace mirelo::test {
namespace {

using Pixel = ioskit::Bitmap::Pixel;

// The smallest rectangle holding every pixel that passes the test (rows top first); empty when none.
struct Box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
  int count = 0;
};

Box boxOf(const ioskit::Bitmap& picture, const std::function<bool(const Pixel&)>& test) {
  Box box;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (!test(picture.pixel(x, y))) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
      ++box.count;
    }
  }
  return box;
}

bool white(const Pixel& p) {
  return p[0] > 235 && p[1] > 235 && p[2] > 235;
}
bool ink(const Pixel& p) {
  return p[0] > 25 || p[1] > 25 || p[2] > 25;
}
// Neither background nor full ink: an edge pixel.
bool partial(const Pixel& p) {
  return p[0] > 25 && p[0] < 230;
}

class LabelEffectsTest : public TextGLTest {
 protected:
  void SetUp() override {
    TextGLTest::SetUp();
    useTarget(200, 80);
  }

  static Label* hudLabel(const std::string& text, float size = 40) {
    Label* label = Label::createFromFontFile(text, kGameFont, size);
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(10, 10);
    return label;
  }

  static GLProgram* program(const char* name) { return GLProgramCache::getInstance()->getProgram(name); }
};

// The outline colour surrounds the fill on every side.
TEST_F(LabelEffectsTest, OutlineColourLiesOutsideTheFill) {
  Label* label = hudLabel("$650");
  label->enableOutline(ColorRGBA(255, 0, 0, 255), 3);
  EXPECT_EQ(label->getGLProgram(), program(GLProgram::SHADER_NAME_LABEL_OUTLINE));
  const ioskit::Bitmap picture = render(label);
  const Box fill = boxOf(picture, white);
  const Box outline = boxOf(picture, [](const Pixel& p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; });
  ASSERT_FALSE(fill.empty());
  ASSERT_FALSE(outline.empty());
  EXPECT_LE(outline.left, fill.left - 2);
  EXPECT_GE(outline.right, fill.right + 2);
  EXPECT_LE(outline.top, fill.top - 2);
  EXPECT_GE(outline.bottom, fill.bottom + 2);

  // Without effects the label draws its plain glyphs again, with no red left.
  label->disableEffects();
  EXPECT_EQ(label->getTtfConfig().outlineSize, 0);
  EXPECT_EQ(label->getGLProgram(), program(GLProgram::SHADER_NAME_LABEL_NORMAL));
  EXPECT_TRUE(boxOf(render(label), [](const Pixel& p) { return p[0] > p[1] + 40; }).empty());
}

// The shadow is the text again in the shadow colour, moved by the offset, under the text.
TEST_F(LabelEffectsTest, ShadowIsTheTextMovedByItsOffset) {
  const ioskit::Bitmap plain = render(hudLabel("$650"));
  Label* label = hudLabel("$650");
  label->enableShadow(ColorRGBA(0, 0, 255, 255), Size(4, -3));
  const ioskit::Bitmap shadowed = render(label);
  int blueOnly = 0;
  for (int y = 0; y < plain.height(); ++y) {
    for (int x = 0; x < plain.width(); ++x) {
      const Pixel text = plain.pixel(x, y);
      // The text itself is unchanged where it is fully drawn.
      if (white(text)) EXPECT_TRUE(white(shadowed.pixel(x, y))) << x << "," << y;
      // 4 right and 3 down from every fully drawn text pixel lies text or shadow.
      if (white(text)) EXPECT_TRUE(ink(shadowed.pixel(x + 4, y + 3))) << x << "," << y;
      const Pixel p = shadowed.pixel(x, y);
      if (p[2] > 200 && p[0] < 30) ++blueOnly;
    }
  }
  EXPECT_GT(blueOnly, 100);
  const Box textBox = boxOf(plain, ink);
  const Box allBox = boxOf(shadowed, ink);
  EXPECT_EQ(allBox.right, textBox.right + 4);
  EXPECT_EQ(allBox.bottom, textBox.bottom + 3);
}

// Glow switches the label to a distance-field font and colours a margin around the letters.
TEST_F(LabelEffectsTest, GlowColoursAMarginAroundTheLetters) {
  Label* label = hudLabel("$650");
  label->enableGlow(ColorRGBA(0, 255, 0, 255));
  EXPECT_TRUE(label->getTtfConfig().distanceFieldEnabled);
  EXPECT_EQ(label->getGLProgram(), program(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW));
  const ioskit::Bitmap picture = render(label);
  const Box fill = boxOf(picture, white);
  const Box glow = boxOf(picture, [](const Pixel& p) { return p[1] > 40 && p[1] > p[0] + 30; });
  ASSERT_FALSE(fill.empty());
  ASSERT_GT(glow.count, 50);
  EXPECT_LT(glow.left, fill.left);
  EXPECT_GT(glow.right, fill.right);
  EXPECT_LT(glow.top, fill.top);
  EXPECT_GT(glow.bottom, fill.bottom);
}

// A distance-field label at twice its size has edges as sharp as a label rendered at that size, where a
// plain label scaled up blurs; and its letters stand where the plain ones do.
TEST_F(LabelEffectsTest, DistanceFieldLabelScaledTwiceKeepsSharpEdges) {
  auto edgeRatio = [](const ioskit::Bitmap& picture) {
    return static_cast<double>(boxOf(picture, partial).count) / boxOf(picture, ink).count;
  };
  Label* field = hudLabel("$650 Level", 25);
  TtfFontConfig config = field->getTtfConfig();
  config.distanceFieldEnabled = true;
  ASSERT_TRUE(field->setTtfConfig(config));
  EXPECT_EQ(field->getGLProgram(), program(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL));
  field->setScale(2);
  const ioskit::Bitmap fieldPicture = render(field);

  Label* scaled = hudLabel("$650 Level", 25);
  scaled->setScale(2);
  const ioskit::Bitmap native = render(hudLabel("$650 Level", 50));
  const double fieldEdges = edgeRatio(fieldPicture);
  EXPECT_LT(fieldEdges, edgeRatio(native) * 1.2);
  EXPECT_LT(fieldEdges * 2, edgeRatio(render(scaled)));

  const Box fieldBox = boxOf(fieldPicture, ink);
  const Box nativeBox = boxOf(native, ink);
  EXPECT_NEAR(fieldBox.left, nativeBox.left, 1);
  EXPECT_NEAR(fieldBox.top, nativeBox.top, 1);
  EXPECT_NEAR(fieldBox.bottom, nativeBox.bottom, 1);
}

// The scale the user sets survives entering and leaving distance-field mode, which renders at a fixed size
// and scales the node by the font scale underneath.
TEST_F(LabelEffectsTest, UserScaleIsKeptApartFromTheFontScale) {
  Label* label = hudLabel("12", 25);
  label->setScale(3);
  TtfFontConfig config = label->getTtfConfig();
  config.distanceFieldEnabled = true;
  ASSERT_TRUE(label->setTtfConfig(config));
  EXPECT_FLOAT_EQ(label->getFontScale(), 0.5f);
  EXPECT_FLOAT_EQ(label->getScaleX(), 3);
  EXPECT_FLOAT_EQ(label->getNodeToParentTransform().m[0], 1.5f);
  label->setScaleY(4);
  EXPECT_FLOAT_EQ(label->getNodeToParentTransform().m[5], 2);

  config.distanceFieldEnabled = false;
  ASSERT_TRUE(label->setTtfConfig(config));
  EXPECT_FLOAT_EQ(label->getScaleX(), 3);
  EXPECT_FLOAT_EQ(label->getNodeToParentTransform().m[0], 3);
  EXPECT_FLOAT_EQ(label->getNodeToParentTransform().m[5], 4);

  // An outline leaves no room for a distance field, whatever was asked.
  config.distanceFieldEnabled = true;
  config.outlineSize = 2;
  ASSERT_TRUE(label->setTtfConfig(config));
  EXPECT_FALSE(label->isDistanceFieldEnabled());
  EXPECT_FALSE(label->getTtfConfig().distanceFieldEnabled);
  EXPECT_EQ(label->getGLProgram(), program(GLProgram::SHADER_NAME_LABEL_OUTLINE));
  EXPECT_FLOAT_EQ(label->getNodeToParentTransform().m[0], 3);
}

}  // namespace
}  // namespace mirelo::test
