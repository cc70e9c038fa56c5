// Character-map text drawn with LabelAtlas on headless GL: which cell each byte shows, how the quads follow
// the string, what is refused, and that opacity dims the letters once.

#include "mirelo/text/LabelAtlas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirelo/render/TextureAtlas.h"
#include "mirelo/scene/Node.h"
#include "tests/mirelo/text/BitmapFontTestSupport.h"

namespace mirelo::test {
namespace {

// A map of 10 x 2 cells of 12 x 32 pixels, each cell one colour: red from its column, green from its row.
RGBA cellColour(int column, int row) {
  return {static_cast<uint8_t>(20 * column + 10), static_cast<uint8_t>(100 * row + 50), 200, 255};
}

// A node that only holds children.
class Holder : public Node {
 public:
  static Holder* create() {
    auto* node = new Holder();
    node->autorelease();
    return node;
  }
};

class LabelAtlasTest : public BitmapFontGLTest {
 protected:
  static Texture2D* cellMap(bool premultiplied = false) {
    return makeTexture(
        120, 64,
        [](int x, int y) {
          const RGBA c = cellColour(x / 12, y / 32);
          return (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | c.a;
        },
        premultiplied);
  }
  static Texture2D* white(bool premultiplied) {
    return makeTexture(
        120, 64, [](int, int) { return 0xffffffffu; }, premultiplied);
  }
  static LabelAtlas* label(const std::string& text, Texture2D* texture, int32_t start = '.') {
    LabelAtlas* label = LabelAtlas::create();
    EXPECT_TRUE(label->initFromText(text, texture, 12, 32, start));
    return label;
  }
  // The middle of the i-th letter of a label at the origin.
  ::testing::AssertionResult letterIs(int i, RGBA colour) const { return pixelNear(12 * i + 6, 16, colour); }
};

TEST_F(LabelAtlasTest, EachByteShowsItsCellCountedFromTheFirstCharacter) {
  // 10 cells a row: '.' is row 0 column 0, '/' column 1, '8' (10 after '.') row 1 column 0, '9' row 1
  // column 1.
  LabelAtlas* atlas = label("./89", cellMap());
  EXPECT_EQ(atlas->getItemsPerRow(), 10);
  EXPECT_EQ(atlas->getItemsPerColumn(), 2);
  render(atlas);
  EXPECT_TRUE(letterIs(0, cellColour(0, 0)));
  EXPECT_TRUE(letterIs(1, cellColour(1, 0)));
  EXPECT_TRUE(letterIs(2, cellColour(0, 1)));
  EXPECT_TRUE(letterIs(3, cellColour(1, 1)));
  EXPECT_TRUE(pixelNear(12 * 4 + 6, 16, {0, 0, 0, 0}));
  EXPECT_TRUE(pixelNear(6, 40, {0, 0, 0, 0}));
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
  render(atlas);
  EXPECT_TRUE(letterIs(4, cellColour(0, 0)));

  atlas->setString("9");  // fewer: the old quads beyond it are not drawn
  EXPECT_TRUE(atlas->getContentSize().equals(Size(12, 32)));
  render(atlas);
  EXPECT_TRUE(letterIs(0, cellColour(1, 1)));
  EXPECT_TRUE(letterIs(1, {0, 0, 0, 0}));

  atlas->setString("");
  EXPECT_TRUE(atlas->getContentSize().equals(Size(0, 32)));
  render(atlas);
  EXPECT_TRUE(letterIs(0, {0, 0, 0, 0}));
  EXPECT_EQ(atlas->getDescription(), "<LabelAtlas | Tag = -1, Label = ''>");
}

TEST_F(LabelAtlasTest, RefusesCellsBelowOnePixelAndAMissingTexture) {
  struct Case {
    int32_t width, height;
    bool texture;
  };
  FontLog log;
  for (const Case& c : std::vector<Case>{{0, 32, true}, {12, 0, true}, {-12, 32, true}, {12, 32, false}}) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    LabelAtlas* atlas = LabelAtlas::create();
    EXPECT_FALSE(atlas->initFromText("..", c.texture ? cellMap() : nullptr, c.width, c.height, '.'));
    atlas->setString("./");  // an uninitialised label stays empty and draws nothing
    EXPECT_EQ(atlas->getString(), "");
    render(atlas);
    EXPECT_TRUE(letterIs(0, {0, 0, 0, 0}));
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
    render(atlas);
    EXPECT_TRUE(letterIs(0, {128, 128, 128, premultiplied ? uint8_t{128} : uint8_t{64}}));

    atlas->setColor(ColorRGB(255, 0, 0));
    atlas->setString("..");
    EXPECT_TRUE(atlas->getColor() == ColorRGB(255, 0, 0));
    render(atlas);
    EXPECT_TRUE(letterIs(1, {128, 0, 0, premultiplied ? uint8_t{128} : uint8_t{64}}));

    Node* parent = Holder::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    atlas->setOpacity(255);
    atlas->setColor(ColorRGB::WHITE);
    parent->addChild(atlas);
    render(parent);
    EXPECT_TRUE(letterIs(0, {128, 128, 128, premultiplied ? uint8_t{128} : uint8_t{64}}));
  }
}

}  // namespace
}  // namespace mirelo::test
