// The image view: what it loads, the size it takes and how its image is fitted to that size (read back).

#include "mirelo/ui/ImageView.h"

#include <gtest/gtest.h>

#include <string>

#include "mirelo/scene/Sprite.h"
#include "mirelo/scene/SpriteFrame.h"
#include "mirelo/scene/SpriteFrameCache.h"
#include "mirelo/ui/Scale9Sprite.h"
#include "tests/mirelo/ui/WidgetTestSupport.h"

namespace mirelo {
namespace {

using ui::ImageView;
using ui::Widget;

class ImageViewTest : public test::WidgetGLTest {
 protected:
  void SetUp() override {
    WidgetGLTest::SetUp();
    // A red 10 x 6 file, and a frame of that size, red on its left half and blue on its right.
    file_ = test::writeSolidPNG(files_, "red.png", 10, 6, 0xff0000ffu);
    Texture2D* texture = makeTexture(10, 6, [](int x, int) { return x < 5 ? 0xff0000ffu : 0x0000ffffu; });
    frame_ = SpriteFrame::create(texture, Rect(0, 0, 10, 6), false, Vec2::ZERO, Size(10, 6));
  }
  // The frame under a name in the sprite-frame cache.
  void nameFrame(const std::string& name, SpriteFrame* frame) {
    ValueMap frames;
    ValueMap entry;
    entry["frame"] = Value("{{0,0},{10,6}}");
    entry["offset"] = Value("{0,0}");
    entry["rotated"] = Value(false);
    entry["sourceColorRect"] = Value("{{0,0},{10,6}}");
    entry["sourceSize"] = Value("{10,6}");
    frames[name] = Value(entry);
    ValueMap sheet;
    sheet["frames"] = Value(frames);
    ValueMap metadata;
    metadata["format"] = Value(2);
    sheet["metadata"] = Value(metadata);
    SpriteFrameCache::getInstance()->addFramesFromDictionary(sheet, frame->getTexture());
  }

  std::string file_;
  SpriteFrame* frame_ = nullptr;
};

TEST_F(ImageViewTest, TakesTheImagesSizeAndDrawsItUnscaledAtItsCentre) {
  ImageView* view = ImageView::create(file_);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getContentSize().width, 10.0f);
  EXPECT_EQ(view->getContentSize().height, 6.0f);
  view->setPosition(Vec2(20, 20));  // anchor at the centre: (15, 17) to (25, 23)
  scene_->addChild(view);
  drawFrame();
  EXPECT_TRUE(regionNear(15, 17, 10, 6, {255, 0, 0, 255}));
  EXPECT_TRUE(pixelNear(14, 20, test::kBackground));
  EXPECT_TRUE(pixelNear(25, 20, test::kBackground));
  EXPECT_TRUE(pixelNear(20, 23, test::kBackground));
}

TEST_F(ImageViewTest, AGivenSizeScalesTheImageOrStretchesItBySlices) {
  nameFrame("halves", frame_);
  struct Case {
    const char* name;
    bool nineSlice;
  };
  for (const Case c : {Case{"scaled", false}, Case{"by slices", true}}) {
    SCOPED_TRACE(c.name);
    ImageView* view = ImageView::create("halves", Widget::TextureSource::FRAME_NAME);
    view->setSizeFromRenderer(false);
    view->setNineSliceEnabled(c.nineSlice);
    view->setImageCapInsets(Rect(3, 2, 4, 2));
    view->setContentSize(Size(20, 12));
    view->setAnchorPoint(Vec2::ZERO);
    view->setPosition(Vec2(10, 10));
    scene_->addChild(view);
    drawFrame();
    if (c.nineSlice) {
      // The left column (3 wide, red) and the right column (3 wide, blue) keep their width; the middle
      // stretches from 4 to 14 columns.
      EXPECT_TRUE(regionNear(10, 10, 3, 12, {255, 0, 0, 255}));
      EXPECT_TRUE(regionNear(27, 10, 3, 12, {0, 0, 255, 255}));
    } else {
      EXPECT_EQ(view->getImageRenderer()->getScaleX(), 2.0f);
      EXPECT_EQ(view->getImageRenderer()->getScaleY(), 2.0f);
      EXPECT_TRUE(regionNear(10, 10, 10, 12, {255, 0, 0, 255}));
      EXPECT_TRUE(regionNear(20, 10, 10, 12, {0, 0, 255, 255}));
    }
    EXPECT_TRUE(pixelNear(30, 15, test::kBackground));
    EXPECT_TRUE(pixelNear(15, 22, test::kBackground));
    scene_->removeChild(view);
  }
}

TEST_F(ImageViewTest, LoadsOnlyWhatChanges) {
  nameFrame(file_, frame_);  // a frame under the file's own name, of another look
  ImageView* view = ImageView::create(file_);
  ui::Scale9Sprite* renderer = view->getImageRenderer();
  Texture2D* fromFile = renderer->getSprite()->getTexture();

  view->loadImage(file_);  // the same name and source
  EXPECT_EQ(renderer->getSprite()->getTexture(), fromFile);
  view->loadImage("");  // an empty name keeps the image
  EXPECT_EQ(view->getTextureName(), file_);
  view->loadImage(file_, Widget::TextureSource::FRAME_NAME);  // the other source reloads
  EXPECT_EQ(renderer->getSprite()->getTexture(), frame_->getTexture());

  // A missing image is no error: the view is empty.
  ImageView* missing = ImageView::create(files_.file("absent.png"));
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->getContentSize().width, 0.0f);
}

TEST_F(ImageViewTest, NineSliceModeHoldsTheSizeAndRestoresTheSettingAfterwards) {
  ImageView* view = ImageView::create(file_);
  ASSERT_TRUE(view->isSizeFromRenderer());
  view->setNineSliceEnabled(true);
  EXPECT_FALSE(view->isSizeFromRenderer());
  view->setSizeFromRenderer(true);  // ignored while slicing
  EXPECT_FALSE(view->isSizeFromRenderer());
  view->setNineSliceEnabled(false);
  EXPECT_TRUE(view->isSizeFromRenderer());

  // Insets that do not fit the 10 x 6 image are dropped on that axis only.
  view->setImageCapInsets(Rect(2, 1, 11, 3));
  EXPECT_TRUE(view->getImageCapInsets().equals(Rect(0, 1, 0, 3)));
  view->setImageCapInsets(Rect(2, 1, 5, 7));
  EXPECT_TRUE(view->getImageCapInsets().equals(Rect(2, 0, 5, 0)));
}

}  // namespace
}  // namespace mirelo
