// The nine-slice sprite: drawn at sizes below, at and above its insets from plain, rotated and trimmed
// frames, its corners stay pixel-exact and only the middle stretches; and its cells, reloads and grey look.

#include "mirelo/ui/Scale9Sprite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "mirelo/render/GLProgramCache.h"
#include "mirelo/render/GLProgramState.h"
#include "mirelo/scene/Sprite.h"
#include "mirelo/scene/SpriteFrame.h"
#include "tests/mirelo/ui/WidgetTestSupport.h"

namespace mirelo {
namespace {

using test::SpriteGLTest;
using ui::Scale9Sprite;

// The source image, 12 x 10 with insets (3, 3, 6, 4): every corner pixel has a colour of its own, the top
// and bottom edges vary only downwards, the left and right edges only across, the centre not at all. A
// correct nine-slice drawing at any size is then the image with its middle rows and columns repeated.
constexpr int kSrcW = 12;
constexpr int kSrcH = 10;
uint32_t source(int x, int y) {
  const bool midX = x >= 3 && x < 9;
  const bool midY = y >= 3 && y < 7;
  auto rgba = [](int r, int g, int b) {
    return (static_cast<uint32_t>(r) << 24) | (static_cast<uint32_t>(g) << 16) |
           (static_cast<uint32_t>(b) << 8) | 0xffu;
  };
  if (midX && midY) return rgba(200, 200, 0);
  if (midX) return rgba(0, y * 20 + 10, 100);
  if (midY) return rgba(x * 20 + 10, 0, 100);
  return rgba(x * 20 + 10, y * 20 + 10, 200);
}

// How the image sits in its sheet.
struct FrameCase {
  const char* name;
  bool rotated;
  // Trimmed: the untrimmed image is 14 x 13, the source inside it at (1, 2) with transparent margins
  // (1 left, 2 top, 1 right, 1 bottom), so the offset is (0, -0.5): the visible part sits low.
  bool trimmed;
};

class Scale9SpriteTest : public SpriteGLTest {
 protected:
  // The source stored in a texture at (2, 3), turned a quarter clockwise when rotated, as a sheet does.
  static SpriteFrame* frameFor(const FrameCase& c) {
    const int texW = (c.rotated ? kSrcH : kSrcW) + 5;
    const int texH = (c.rotated ? kSrcW : kSrcH) + 5;
    Texture2D* texture = makeTexture(texW, texH, [&c](int tx, int ty) -> uint32_t {
      const int x = tx - 2;
      const int y = ty - 3;
      if (c.rotated) {
        // Texel (x, y) of the turned image holds source pixel (y, height - 1 - x).
        if (x < 0 || x >= kSrcH || y < 0 || y >= kSrcW) return 0xff00ffffu;
        return source(y, kSrcH - 1 - x);
      }
      if (x < 0 || x >= kSrcW || y < 0 || y >= kSrcH) return 0xff00ffffu;  // magenta: must never show
      return source(x, y);
    });
    const Vec2 offset = c.trimmed ? Vec2(0, -0.5f) : Vec2::ZERO;
    const Size original = c.trimmed ? Size(14, 13) : Size(kSrcW, kSrcH);
    return SpriteFrame::create(texture, Rect(2, 3, kSrcW, kSrcH), c.rotated, offset, original);
  }

  static Rect insetsFor(const FrameCase& c) { return c.trimmed ? Rect(4, 5, 6, 4) : Rect(3, 3, 6, 4); }

  // The untrimmed image's pixel, or nothing (transparent).
  static bool untrimmed(const FrameCase& c, int x, int y, uint32_t* colour) {
    if (c.trimmed) {
      x -= 1;
      y -= 2;
    }
    if (x < 0 || x >= kSrcW || y < 0 || y >= kSrcH) return false;
    *colour = source(x, y);
    return true;
  }

  // The whole target as it must look with the sprite at (left, bottom) drawn w x h: outer columns and
  // rows of the image copied, the right and bottom ones winning where they overlap the others, the middle
  // ones repeated.
  static ioskit::Bitmap expected(const FrameCase& c, int left, int bottom, int w, int h) {
    const Rect e = insetsFor(c);
    const int boxW = c.trimmed ? 14 : kSrcW;
    const int boxH = c.trimmed ? 13 : kSrcH;
    const int lw = static_cast<int>(e.origin.x);
    const int th = static_cast<int>(e.origin.y);
    const int rw = boxW - lw - static_cast<int>(e.size.width);
    const int bh = boxH - th - static_cast<int>(e.size.height);
    ioskit::Bitmap bitmap(64, 64);
    for (int row = 0; row < 64; ++row) {
      for (int col = 0; col < 64; ++col) bitmap.setPixel(col, row, {64, 64, 64, 255});
    }
    for (int oy = 0; oy < h; ++oy) {
      for (int ox = 0; ox < w; ++ox) {
        const int sx = ox >= w - rw ? ox - w + boxW : (ox < lw ? ox : lw + 1);
        const int sy = oy >= h - bh ? oy - h + boxH : (oy < th ? oy : th + 1);
        uint32_t colour = 0;
        if (!untrimmed(c, sx, sy, &colour)) continue;
        // Rows top first: the sprite's top row is GL row bottom + h - 1.
        bitmap.setPixel(left + ox, 63 - (bottom + h - 1 - oy),
                        {static_cast<uint8_t>(colour >> 24), static_cast<uint8_t>(colour >> 16),
                         static_cast<uint8_t>(colour >> 8), 255});
      }
    }
    return bitmap;
  }
};

TEST_F(Scale9SpriteTest, CornersStayPixelExactAndOnlyTheMiddleStretches) {
  const FrameCase frames[] = {
      {"plain", false, false},
      {"rotated", true, false},
      {"trimmed", false, true},
      {"rotated and trimmed", true, true},
  };
  struct SizeCase {
    const char* name;
    int w, h;
    bool trimmedToo;  // below the insets a trimmed image's transparent margins let other slices show
  };
  const SizeCase sizes[] = {
      {"the image's own size", 0, 0, true},
      {"larger", 31, 22, true},
      {"narrower than the side columns", 5, 20, false},
      {"lower than the top and bottom rows", 20, 4, false},
      {"smaller both ways", 4, 5, false},
  };
  for (const FrameCase& f : frames) {
    for (const SizeCase& s : sizes) {
      if (f.trimmed && !s.trimmedToo) continue;
      SCOPED_TRACE(std::string(f.name) + ", " + s.name);
      auto* scene = Scene::create();
      Scale9Sprite* sprite = Scale9Sprite::create();
      ASSERT_TRUE(sprite->initWithFrameAndInsets(frameFor(f), insetsFor(f)));
      const Size box = sprite->getContentSize();
      EXPECT_EQ(box.width, f.trimmed ? 14.0f : kSrcW);
      EXPECT_EQ(box.height, f.trimmed ? 13.0f : kSrcH);
      const int w = s.w ? s.w : static_cast<int>(box.width);
      const int h = s.h ? s.h : static_cast<int>(box.height);
      sprite->setAnchorPoint(Vec2::ZERO);
      sprite->setPosition(Vec2(5, 7));
      sprite->setContentSize(Size(static_cast<float>(w), static_cast<float>(h)));
      scene->addChild(sprite);
      render(scene);
      EXPECT_TRUE(matches(expected(f, 5, 7, w, h), 0));
    }
  }
}

TEST_F(Scale9SpriteTest, WholeImageModeDrawsTheImageUnstretchedAtTheAnchor) {
  auto* scene = Scene::create();
  Scale9Sprite* sprite = Scale9Sprite::create();
  sprite->setNineSliceEnabled(false);
  const FrameCase plain{"plain", false, false};
  ASSERT_TRUE(sprite->initWithFrameAndInsets(frameFor(plain), insetsFor(plain)));
  EXPECT_TRUE(sprite->getSlices().empty());
  sprite->setAnchorPoint(Vec2::ZERO);
  sprite->setPosition(Vec2(5, 7));
  scene->addChild(sprite);
  render(scene);
  EXPECT_TRUE(matches(expected(plain, 5, 7, kSrcW, kSrcH), 0));

  // Switched on again, the slices are rebuilt from the same image with the same insets.
  sprite->setNineSliceEnabled(true);
  sprite->setContentSize(Size(20, 16));
  render(scene);
  EXPECT_TRUE(matches(expected(plain, 5, 7, 20, 16), 0));
}

TEST_F(Scale9SpriteTest, CellsFollowTheInsets) {
  Texture2D* texture = makeTexture(9, 6, [](int, int) { return 0xffffffffu; });
  struct Case {
    const char* name;
    Rect insets;
    Rect storedInsets;
    int slices;
  };
  const Case cases[] = {
      {"zero insets cut thirds", Rect::ZERO, Rect(3, 2, 3, 2), 9},
      {"a left column without width has no left slices", Rect(0, 2, 6, 2), Rect(0, 2, 6, 2), 6},
      {"a centre without height leaves only the top and bottom rows", Rect(3, 3, 3, 0), Rect(3, 3, 3, 0), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scale9Sprite* sprite = Scale9Sprite::create();
    ASSERT_TRUE(sprite->initWithSprite(Sprite::createFromTexture(texture), Rect::ZERO, c.insets));
    EXPECT_TRUE(sprite->getCapInsets().equals(c.storedInsets));
    EXPECT_EQ(sprite->getSlices().size(), static_cast<size_t>(c.slices));
  }
  // Without a left column the far corners still land on the content's edges.
  Scale9Sprite* sprite = Scale9Sprite::create();
  sprite->initWithSprite(Sprite::createFromTexture(texture), Rect::ZERO, Rect(0, 2, 6, 2));
  EXPECT_EQ(sprite->getSlice(Scale9Sprite::kTopLeft), nullptr);
  sprite->setContentSize(Size(30, 20));
  sprite->prepareForVisit();
  EXPECT_EQ(sprite->getSlice(Scale9Sprite::kTopRight)->getPosition().x, 27.0f);
  EXPECT_EQ(sprite->getSlice(Scale9Sprite::kCentre)->getScaleX(), 4.5f);
  // A centre without height stretches nothing downwards, and the rows still meet the edges.
  sprite->resetCapInsets(Rect(3, 3, 3, 0));
  sprite->prepareForVisit();
  EXPECT_EQ(sprite->getSlice(Scale9Sprite::kCentre), nullptr);
  EXPECT_EQ(sprite->getSlice(Scale9Sprite::kTopLeft)->getPosition().y, 17.0f);
  EXPECT_EQ(sprite->getContentSize().width, 30.0f);  // reslicing keeps the size
}

TEST_F(Scale9SpriteTest, ReloadingAnImageKeepsTheColourAndOpacitySetOnTheNode) {
  Texture2D* texture = makeTexture(6, 6, [](int, int) { return 0xffffffffu; });
  Scale9Sprite* sprite = Scale9Sprite::create();
  sprite->initWithSprite(Sprite::createFromTexture(texture), Rect::ZERO, Rect::ZERO);
  sprite->setColor(ColorRGB(200, 100, 50));
  sprite->setOpacity(128);
  sprite->updateWithSprite(Sprite::createFromTexture(texture), Rect(0, 0, 3, 3), false, Vec2::ZERO,
                           Size::ZERO, Rect::ZERO);
  EXPECT_EQ(sprite->getColor(), ColorRGB(200, 100, 50));
  EXPECT_EQ(sprite->getOpacity(), 128);
  for (Node* slice : sprite->getSlices()) {
    EXPECT_EQ(slice->getDisplayedColor(), ColorRGB(200, 100, 50));
    EXPECT_EQ(slice->getDisplayedOpacity(), 128);
  }
  EXPECT_EQ(sprite->getSprite()->getDisplayedOpacity(), 128);
}

TEST_F(Scale9SpriteTest, ColourAndOpacityReachTheSlicesAlwaysAndTheChildrenOnlyWhileCascading) {
  Texture2D* texture = makeTexture(6, 6, [](int, int) { return 0xffffffffu; });
  Scale9Sprite* sprite = Scale9Sprite::create();
  sprite->initWithSprite(Sprite::createFromTexture(texture), Rect::ZERO, Rect(2, 2, 2, 2));
  Node* child = Sprite::createFromTexture(texture);
  sprite->addChild(child);
  sprite->setColor(ColorRGB(200, 100, 50));
  sprite->setOpacity(200);

  sprite->updateDisplayedColor(ColorRGB(128, 255, 0));
  sprite->updateDisplayedOpacity(128);
  const ColorRGB tinted(100, 100, 0);  // 200 * 128 / 255 = 100.4, 100 * 255 / 255, 50 * 0 / 255
  EXPECT_EQ(sprite->getDisplayedColor(), tinted);
  EXPECT_EQ(sprite->getDisplayedOpacity(), 100);  // 200 * 128 / 255 = 100.4
  ASSERT_FALSE(sprite->getSlices().empty());
  for (Node* part : sprite->getSlices()) {
    EXPECT_EQ(part->getDisplayedColor(), tinted);
    EXPECT_EQ(part->getDisplayedOpacity(), 100);
  }
  EXPECT_EQ(sprite->getSprite()->getDisplayedColor(), tinted);
  EXPECT_EQ(sprite->getSprite()->getDisplayedOpacity(), 100);
  EXPECT_EQ(child->getDisplayedColor(), ColorRGB::WHITE);  // no cascade yet
  EXPECT_EQ(child->getDisplayedOpacity(), 255);

  sprite->setCascadeColorEnabled(true);
  sprite->setCascadeOpacityEnabled(true);
  sprite->updateDisplayedColor(ColorRGB(128, 255, 0));
  sprite->updateDisplayedOpacity(128);
  EXPECT_EQ(child->getDisplayedColor(), tinted);
  EXPECT_EQ(child->getDisplayedOpacity(), 100);

  // Switching the cascade off gives the children and the slices back their own colour and opacity.
  sprite->setCascadeColorEnabled(false);
  sprite->setCascadeOpacityEnabled(false);
  EXPECT_EQ(sprite->getDisplayedOpacity(), 200);
  EXPECT_EQ(child->getDisplayedColor(), ColorRGB::WHITE);
  EXPECT_EQ(child->getDisplayedOpacity(), 255);
  for (Node* part : sprite->getSlices()) {
    EXPECT_EQ(part->getDisplayedColor(), ColorRGB::WHITE);
    EXPECT_EQ(part->getDisplayedOpacity(), 255);
  }
  EXPECT_EQ(sprite->getSprite()->getDisplayedColor(), ColorRGB::WHITE);
}

TEST_F(Scale9SpriteTest, TheGreyLookIsBuiltOnceAndShowsLuminanceUntinted) {
  auto* scene = Scene::create();
  Texture2D* texture = makeTexture(6, 6, [](int, int) { return 0xff0000ffu; });
  Scale9Sprite* sprite = Scale9Sprite::create();
  sprite->initWithSprite(Sprite::createFromTexture(texture), Rect::ZERO, Rect::ZERO);
  sprite->setColor(ColorRGB(0, 0, 255));  // the grey look ignores the tint
  sprite->setPosition(Vec2(32, 32));
  scene->addChild(sprite);

  sprite->setShadeState(1);
  GLProgram* grey = GLProgramCache::getInstance()->getProgram(Scale9Sprite::kGrayProgramName);
  ASSERT_NE(grey, nullptr);
  const unsigned int references = grey->getReferenceCount();
  sprite->setShadeState(0);
  sprite->setShadeState(1);
  sprite->setShadeState(1);
  EXPECT_EQ(GLProgramCache::getInstance()->getProgram(Scale9Sprite::kGrayProgramName), grey);
  EXPECT_EQ(grey->getReferenceCount(), references);
  for (Node* slice : sprite->getSlices()) EXPECT_EQ(slice->getGLProgram(), grey);

  render(scene);
  EXPECT_TRUE(pixelNear(32, 32, {54, 54, 54, 255}));  // 0.2126 x 255
  sprite->setShadeState(0);
  render(scene);
  EXPECT_TRUE(pixelNear(32, 32, {0, 0, 0, 255}));  // red tinted blue
}

TEST_F(Scale9SpriteTest, AFlippedAxisKeepsANegativeScaleInTheNode) {
  Scale9Sprite* sprite = Scale9Sprite::create();
  sprite->setScale(2);
  sprite->setFlippedX(true);
  EXPECT_EQ(sprite->getScaleX(), 2.0f);
  EXPECT_EQ(sprite->getNodeToParentTransform().m[0], -2.0f);
  sprite->setScaleX(3);
  EXPECT_EQ(sprite->getNodeToParentTransform().m[0], -3.0f);
  sprite->setFlippedX(false);
  EXPECT_EQ(sprite->getScaleX(), 3.0f);
  EXPECT_EQ(sprite->getNodeToParentTransform().m[0], 3.0f);
}

}  // namespace
}  // namespace mirelo
