// Character-map text drawn with LabelAtlas on headless GL: which cell each byte shows, how the quads follow
// the string, what is refused, and that opacity dims the letters once.

#include "mirelo/text/LabelAtlas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mirelo/render/TextureAtlas.h"
#include "mirelo/scene/Node.h"
#include "tests/mirelo/scene/SceneTestSupport.h"
#include "tests/mirelo/text/TextTestSupport.h"
#include "tests/support/PixelTexture.h"

namespace mirelo::test {
namespace {

// A map of 10 x 2 cells of 12 x 32 pixels, each cell one colour: red from its column, green from its row.
const RGBA kBlack{0, 0, 0, 255};

RGBA cellColour(int column, int row) {
  return {static_cast<uint8_t>(20 * column + 10), static_cast<uint8_t>(100 * row + 50), 200, 255};
}

class LabelAtlasTest : public TextGLTest {
 protected:
  static Texture2D* cellMap(bool premultiplied = false) {
    return makePixelTexture(
        120, 64,
        [](int x, int y) {
          const RGBA c = cellColour(x / 12, y / 32);
          return (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | c.a;
        },
        premultiplied);
  }
  static Texture2D* white(bool premultiplied) {
    return makePixelTexture(
        120, 64, [](int, int) { return 0xffffffffu; }, premultiplied);
  }
  static LabelAtlas* label(const std::string& text, Texture2D* texture, int32_t start = '.') {
    LabelAtlas* label = LabelAtlas::create();
    EXPECT_TRUE(label->initFromText(text, texture, 12, 32, start));
    return label;
  }
  // Draws the node over opaque black and keeps the picture.
  void show(Node* node) { shown_ = render(node); }
  // The colour (without alpha, which the picture does not keep) at a point in GL coordinates.
  ::testing::AssertionResult shownAt(int x, int y, RGBA colour) const {
    const auto p = shown_.pixel(x, shown_.height() - 1 - y);
    if (std::abs(p[0] - colour.r) <= 2 && std::abs(p[1] - colour.g) <= 2 && std::abs(p[2] - colour.b) <= 2)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << x << ", " << y << ") is " << int{p[0]} << ", " << int{p[1]} << ", " << int{p[2]}
           << "; expected " << int{colour.r} << ", " << int{colour.g} << ", " << int{colour.b};
  }
  // The middle of the i-th letter of a label at the origin.
  ::testing::AssertionResult letterIs(int i, RGBA colour) const { return shownAt(12 * i + 6, 16, colour); }

  ioskit::Bitmap shown_;
};

TEST_F(LabelAtlasTest, EachByteShowsItsCellCountedFromTheFirstCharacter) {
  // 10 cells a row: '.' is row 0 column 0, '/' column 1, '8' (10 after '.') row 1 column 0, '9' row 1
  // column 1.
  LabelAtlas* atlas = label("./89", cellMap());
  EXPECT_EQ(atlas->getItemsPerRow(), 10);
  EXPECT_EQ(atlas->getItemsPerColumn(), 2);
  show(atlas);
  EXPECT_TRUE(letterIs(0, cellColour(0, 0)));
  EXPECT_TRUE(letterIs(1, cellColour(1, 0)));
  EXPECT_TRUE(letterIs(2, cellColour(0, 1)));
  EXPECT_TRUE(letterIs(3, cellColour(1, 1)));
  EXPECT_TRUE(letterIs(4, kBlack));
  EXPECT_TRUE(shownAt(6, 40, kBlack));
}

TEST_F(LabelAtlasTest, BytesBelowTheFirstCharacterWrapAround) {
  // '-' is one below '.': cell 255, row 25, column 5 of a map 10 cells wide.
  LabelAtlas* atlas = label("-", cellMap());
  const TexturedQuad& quad = atlas->getTextureAtlas()->getQuads()[0];
  EXPECT_FLOAT_EQ(quad.tl.texCoords.u, 5 * 12 / 120.0f);
  EXPECT_FLOAT_EQ(quad.tl.texCoords.v, 25 * 32 / 64.0f);
  EXPECT_FLOAT_EQ(quad.br.texCoords.u, 6 * 12 / 120.0f);
}

TEST_F(LabelAtlasTest, TheQuadsFollowTheString) {
  LabelAtlas* atlas = label("..", cellMap());
  atlas->setString("./89.");  // more bytes than quads: the atlas grows
  EXPECT_GE(atlas->getTextureAtlas()->getCapacity(), 5);
  EXPECT_TRUE(atlas->getContentSize().equals(Size(60, 32)));
  show(atlas);
  EXPECT_TRUE(letterIs(4, cellColour(0, 0)));

  atlas->setString("9");  // fewer: the old quads beyond it are not drawn
  EXPECT_TRUE(atlas->getContentSize().equals(Size(12, 32)));
  show(atlas);
  EXPECT_TRUE(letterIs(0, cellColour(1, 1)));
  EXPECT_TRUE(letterIs(1, kBlack));

  atlas->setString("");
  EXPECT_TRUE(atlas->getContentSize().equals(Size(0, 32)));
  show(atlas);
  EXPECT_TRUE(letterIs(0, kBlack));
  EXPECT_EQ(atlas->getDescription(), "<LabelAtlas | Tag = -1, Label = ''>");
}

TEST_F(LabelAtlasTest, RefusesCellsBelowOnePixelAndAMissingTexture) {
  struct Case {
    int32_t width, height;
    bool texture;
  };
  testing::LogCapture log;
  for (const Case& c : std::vector<Case>{{0, 32, true}, {12, 0, true}, {-12, 32, true}, {12, 32, false}}) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    LabelAtlas* atlas = LabelAtlas::create();
    EXPECT_FALSE(atlas->initFromText("..", c.texture ? cellMap() : nullptr, c.width, c.height, '.'));
    atlas->setString("./");  // an uninitialised label stays empty and draws nothing
    EXPECT_EQ(atlas->getString(), "");
    show(atlas);
    EXPECT_TRUE(letterIs(0, kBlack));
  }
}

// Half opacity, on the label or through a parent, halves a white letter over black exactly once, with a
// premultiplied texture as with a straight one, and also after the string changes.
TEST_F(LabelAtlasTest, OpacityDimsTheLettersOnce) {
  for (bool premultiplied : {true, false}) {
    SCOPED_TRACE(premultiplied ? "premultiplied" : "straight alpha");
    LabelAtlas* atlas = label(".", white(premultiplied));
    EXPECT_EQ(atlas->isOpacityModifyRGB(), premultiplied);
    atlas->setOpacity(128);
    show(atlas);
    EXPECT_TRUE(letterIs(0, {128, 128, 128, 255}));

    atlas->setColor(ColorRGB(255, 0, 0));
    atlas->setString("..");
    EXPECT_TRUE(atlas->getColor() == ColorRGB(255, 0, 0));
    show(atlas);
    EXPECT_TRUE(letterIs(1, {128, 0, 0, 255}));

    Node* parent = testing::TestNode::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    atlas->setOpacity(255);
    atlas->setColor(ColorRGB::WHITE);
    parent->addChild(atlas);
    show(parent);
    EXPECT_TRUE(letterIs(0, {128, 128, 128, 255}));
  }
}

}  // namespace
}  // namespace mirelo::test
