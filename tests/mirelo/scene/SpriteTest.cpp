// Sprites: quad geometry from frames (trimmed, turned, scaled content), colour, frames in and out, and what
// they draw on a real ES 2.0 context compared with the untrimmed source images.

#include <gtest/gtest.h>

#include "mirelo/render/Renderer.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/scene/Sprite.h"
#include "mirelo/scene/SpriteFrame.h"
#include "mirelo/scene/SpriteFrameCache.h"
#include "tests/mirelo/scene/SpriteSheetTestSupport.h"
#include "tests/mirelo/scene/SpriteTestSupport.h"

namespace mirelo::test {
namespace {

using SpriteTest = SpriteGLTest;

void expectVertex(const TexturedVertex& v, float x, float y) {
  EXPECT_FLOAT_EQ(v.vertices.x, x);
  EXPECT_FLOAT_EQ(v.vertices.y, y);
}
void expectTexCoord(const TexturedVertex& v, float u, float t) {
  EXPECT_FLOAT_EQ(v.texCoords.u, u);
  EXPECT_FLOAT_EQ(v.texCoords.v, t);
}

TEST_F(SpriteTest, ATrimmedFrameSitsInItsUntrimmedBoxAndATurnedOneSamplesTheTurnedArea) {
  Texture2D* texture = makeTexture(64, 64, [](int, int) { return 0xffffffffu; });

  Sprite* trimmed = Sprite::createFromFrame(
      SpriteFrame::create(texture, Rect(10, 20, 30, 40), false, Vec2(2, -3), Size(40, 50)));
  ASSERT_NE(trimmed, nullptr);
  EXPECT_TRUE(trimmed->getContentSize().equals(Size(40, 50)));
  EXPECT_TRUE(trimmed->getOffsetPosition().equals(Vec2(7, 2)));
  const TexturedQuad& q = trimmed->getQuad();
  expectVertex(q.bl, 7, 2);
  expectVertex(q.br, 37, 2);
  expectVertex(q.tl, 7, 42);
  expectVertex(q.tr, 37, 42);
  expectTexCoord(q.tl, 10 / 64.0f, 20 / 64.0f);
  expectTexCoord(q.br, 40 / 64.0f, 60 / 64.0f);

  // Stored turned clockwise: the image's height runs along the texture's x axis.
  Sprite* turned =
      Sprite::createFromFrame(SpriteFrame::create(texture, Rect(4, 8, 10, 6), true, Vec2(), Size(10, 6)));
  const TexturedQuad& r = turned->getQuad();
  expectTexCoord(r.tl, 10 / 64.0f, 8 / 64.0f);
  expectTexCoord(r.tr, 10 / 64.0f, 18 / 64.0f);
  expectTexCoord(r.bl, 4 / 64.0f, 8 / 64.0f);
  expectTexCoord(r.br, 4 / 64.0f, 18 / 64.0f);
  expectVertex(r.tr, 10, 6);
}

TEST_F(SpriteTest, TextureCoordinatesArePixelsOfTheContentScaleFactor) {
  Texture2D* texture = makeTexture(256, 4, [](int, int) { return 0xffffffffu; });
  DirectorScale::set(2.0f);
  Sprite* sprite = Sprite::createFromTextureRect(texture, Rect(16, 0, 8, 1));
  DirectorScale::set(1.0f);
  expectTexCoord(sprite->getQuad().tl, 0.125f, 0.0f);
  expectTexCoord(sprite->getQuad().tr, 0.1875f, 0.0f);
}

TEST_F(SpriteTest, OpacityPremultipliesTheVertexColourOnlyWhenAsked) {
  Sprite* sprite = Sprite::createFromTexture(makeTexture(2, 2, [](int, int) { return 0xffffffffu; }));
  // A texture that is not premultiplied blends by source alpha and leaves the colour alone.
  EXPECT_EQ(sprite->getBlendFunc(), (BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
  EXPECT_FALSE(sprite->isOpacityModifyRGB());
  sprite->setOpacity(128);
  EXPECT_EQ(sprite->getQuad().tl.colors.r, 255);
  EXPECT_EQ(sprite->getQuad().tl.colors.a, 128);
  sprite->setOpacityModifyRGB(true);
  for (const TexturedVertex* v :
       {&sprite->getQuad().tl, &sprite->getQuad().bl, &sprite->getQuad().tr, &sprite->getQuad().br}) {
    EXPECT_EQ(v->colors.r, 128);
    EXPECT_EQ(v->colors.g, 128);
    EXPECT_EQ(v->colors.b, 128);
    EXPECT_EQ(v->colors.a, 128);
  }
}

TEST_F(SpriteTest, FramesGoInByNameAndComeOutAsNewFrames) {
  loadPackedSheet();
  // A name the cache lacks fails the initialiser instead of reading a null frame.
  EXPECT_EQ(Sprite::createFromFrameName("no such frame"), nullptr);
  EXPECT_EQ(Sprite::createFromFrame(nullptr), nullptr);

  Sprite* sprite = Sprite::createFromFrameName("trim.png");
  ASSERT_NE(sprite, nullptr);
  SpriteFrame* given = SpriteFrameCache::getInstance()->getFrame("trim.png");
  EXPECT_TRUE(sprite->isFrameDisplayed(given));
  EXPECT_FALSE(sprite->isFrameDisplayed(SpriteFrameCache::getInstance()->getFrame("box.png")));

  SpriteFrame* first = sprite->getFrame();
  SpriteFrame* second = sprite->getFrame();
  EXPECT_NE(first, given);
  EXPECT_NE(first, second);
  EXPECT_TRUE(first->getRectInPixels().equals(given->getRectInPixels()));
  EXPECT_TRUE(first->getOffsetInPixels().equals(given->getOffsetInPixels()));
  EXPECT_TRUE(first->getOriginalSizeInPixels().equals(given->getOriginalSizeInPixels()));

  // Names that are missing leave the sprite as it was.
  sprite->setFrameByName("no such frame");
  sprite->setFrameFromAnimation("no such animation", 0);
  EXPECT_TRUE(sprite->isFrameDisplayed(given));
  sprite->setFrameByName("wide.png");
  EXPECT_TRUE(sprite->isTextureRectRotated());
  EXPECT_TRUE(sprite->getContentSize().equals(Size(30, 3)));
}

// Every frame of the packed sheet, trimmed or turned, draws the pixels of its untrimmed source image.
TEST_F(SpriteTest, SheetFramesDrawTheSamePixelsAsTheirSourceImages) {
  loadPackedSheet();
  for (const char* name : {"box.png", "trim.png", "wide.png", "tall.png"}) {
    SCOPED_TRACE(name);
    auto picture = [&](Sprite* sprite) {
      sprite->setAnchorPoint(Vec2::ZERO);
      sprite->setPosition(Vec2(5, 7));
      Scene* scene = Scene::create();
      scene->addChild(sprite);
      return render(scene);
    };
    const ioskit::Bitmap fromSheet = picture(Sprite::createFromFrameName(name));
    const ioskit::Bitmap fromSource = picture(Sprite::createFromTexture(sourceImage(name)));
    EXPECT_GT(coloured(fromSource), 20);
    EXPECT_TRUE(bitmapsNear(fromSheet, fromSource, 2, std::string("sheet-frame-") + name));
  }
}

// A scene that slides or shakes carries its sprites along; culling must judge them where they are drawn,
// in either projection. The sprite at (40, 32) lands beyond the right edge and is still left out.
TEST_F(SpriteTest, SpritesOfAMovedOrScaledSceneAreCulledWhereTheyAreDrawn) {
  const struct {
    const char* name;
    Director::Projection projection;
    Vec2 position;
    float scale;
    int x, y;  // where the sprite at (20, 32) is drawn
  } cases[] = {
      {"moved, 2D", Director::Projection::_2D, Vec2(30, 0), 1, 50, 32},
      {"moved, 3D", Director::Projection::_3D, Vec2(30, 0), 1, 50, 32},
      {"scaled about the centre, 2D", Director::Projection::_2D, Vec2(0, 0), 2, 8, 32},
      {"scaled about the centre, 3D", Director::Projection::_3D, Vec2(0, 0), 2, 8, 32},
  };
  Texture2D* red = makeTexture(4, 4, [](int, int) { return 0xff0000ffu; });
  Renderer* renderer = Director::getInstance()->getRenderer();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Director::getInstance()->setProjection(c.projection);
    Scene* scene = Scene::create();
    Sprite* shown = Sprite::createFromTexture(red);
    shown->setPosition(20, 32);
    Sprite* beyond = Sprite::createFromTexture(red);
    beyond->setPosition(c.scale == 1 ? 40 : 52, 32);
    scene->addChild(shown);
    scene->addChild(beyond);
    scene->setPosition(c.position);
    scene->setScale(c.scale);
    renderer->clearDrawStats();
    render(scene);
    EXPECT_TRUE(pixelNear(c.x, c.y, {255, 0, 0, 255}));
    EXPECT_EQ(renderer->getDrawnVertices(), 6);  // one quad: the sprite beyond the edge is not drawn
  }
}

}  // namespace
}  // namespace mirelo::test
