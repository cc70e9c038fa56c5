// The button's looks without every image, its loads, its nine-slice mode and its title (read back where it
// draws).

#include "mirelo/ui/Button.h"

#include <gtest/gtest.h>

#include <string>

#include "mirelo/render/GLProgramCache.h"
#include "mirelo/scene/Sprite.h"
#include "mirelo/text/Label.h"
#include "mirelo/ui/Scale9Sprite.h"
#include "tests/mirelo/ui/WidgetTestSupport.h"

namespace mirelo {
namespace {

using ui::Button;

// Tests the UI button on the widget GL fixture. Each test builds a button from solid-colour PNGs
// written to a temporary folder, may place it in the fixture's scene, and checks drawn pixels or
// the button's state renderers, scales and sizes. place() centres a button at (32, 32), so a
// 20-point image spans 22 to 42 on each axis, and the pixel checks rely on that. After any change,
// drawFrame() must run before pixels are read.
class ButtonTest : public test::WidgetGLTest {
 protected:
  void SetUp() override {
    WidgetGLTest::SetUp();
    // Red and green are 20 x 20 and opaque. Wide is 16 x 6, so loading it as the normal image
    // changes the size on both axes.
    red_ = test::writeSolidPNG(files_, "red.png", 20, 20, 0xff0000ffu);
    green_ = test::writeSolidPNG(files_, "green.png", 20, 20, 0x00ff00ffu);
    wide_ = test::writeSolidPNG(files_, "wide.png", 16, 6, 0xff0000ffu);
  }
  Button* place(Button* button) {
    button->setPosition(Vec2(32, 32));
    scene_->addChild(button);
    // Draws once so the button has been rendered before the test touches or inspects it.
    drawFrame();
    return button;
  }
  std::string red_, green_, wide_;
};

TEST_F(ButtonTest, WithoutAPressedImageTheNormalOneGrowsWhileHeld) {
  Button* button = place(Button::create(red_));
  ui::Scale9Sprite* normal = button->getStateRenderer(Button::NORMAL);
  touch(EventTouch::Phase::Began, Vec2(32, 32));
  // With no pressed image, holding scales the normal renderer and the title alike.
  EXPECT_FLOAT_EQ(normal->getScaleX(), 1.1f);
  EXPECT_FLOAT_EQ(button->getTitleLabel()->getScaleX(), 1.1f);
  drawFrame();
  // 20 x 1.1 = 22 points around 32: from 21 to 43 instead of from 22 to 42.
  EXPECT_TRUE(regionNear(21, 21, 22, 22, {255, 0, 0, 255}));
  EXPECT_TRUE(pixelNear(20, 32, test::kBackground));
  // Moving the touch out to (60, 60) restores scale 1 before the release.
  touch(EventTouch::Phase::Moved, Vec2(60, 60));
  EXPECT_FLOAT_EQ(normal->getScaleX(), 1.0f);
  touch(EventTouch::Phase::Ended, Vec2(60, 60));
  drawFrame();
  EXPECT_TRUE(regionNear(22, 22, 20, 20, {255, 0, 0, 255}));
  // 21 and 42 lie one pixel outside each edge of the 22 to 42 square.
  EXPECT_TRUE(pixelNear(21, 32, test::kBackground));
  EXPECT_TRUE(pixelNear(42, 32, test::kBackground));
}

TEST_F(ButtonTest, WithoutADisabledImageTheNormalOneTurnsGrey) {
  Button* button = place(Button::create(red_, green_));
  button->setEnabled(false);  // stops touches, keeps the look
  drawFrame();
  EXPECT_TRUE(pixelNear(32, 32, {255, 0, 0, 255}));
  // setEnabled alone kept the red look; only setBright(false) switches to the disabled renderer,
  // which shows a grey of the normal image because no disabled image was given.
  button->setBright(false);
  drawFrame();
  EXPECT_TRUE(pixelNear(32, 32, {54, 54, 54, 255}));  // luminance of red
  EXPECT_EQ(button->getRenderer(), button->getStateRenderer(Button::DISABLED));
  button->setBright(true);
  drawFrame();
  EXPECT_TRUE(pixelNear(32, 32, {255, 0, 0, 255}));
}

TEST_F(ButtonTest, LoadsChangeTheSizeOnlyForANewNormalImage) {
  Button* button = Button::create(red_, green_);
  ASSERT_EQ(button->getContentSize().width, 20.0f);
  Texture2D* texture = button->getStateRenderer(Button::NORMAL)->getSprite()->getTexture();
  // Reloading the same normal path keeps the same texture object, so the size stays 20.
  button->loadTextures(red_, green_, "");
  EXPECT_EQ(button->getStateRenderer(Button::NORMAL)->getSprite()->getTexture(), texture);
  // Empty names leave the pressed image loaded, and the disabled one stays unloaded.
  button->loadTextures(wide_, "", "");
  EXPECT_EQ(button->getContentSize().width, 16.0f);
  EXPECT_EQ(button->getContentSize().height, 6.0f);
  EXPECT_TRUE(button->isTextureLoaded(Button::PRESSED));
  EXPECT_FALSE(button->isTextureLoaded(Button::DISABLED));

  // With its own size the images are scaled to it.
  button->setSizeFromRenderer(false);
  button->setContentSize(Size(32, 12));
  place(button);
  // Normal is 16 x 6, so 32 / 16 = 2. Pressed is still the 20 x 20 green, so 32 / 20 = 1.6 and 12
  // / 20 = 0.6.
  EXPECT_FLOAT_EQ(button->getStateScale(Button::NORMAL).x, 2.0f);
  EXPECT_FLOAT_EQ(button->getStateScale(Button::PRESSED).x, 1.6f);
  EXPECT_FLOAT_EQ(button->getStateScale(Button::PRESSED).y, 0.6f);
  // A 32 x 12 area centred at (32, 32) starts at 32 - 16 = 16 and 32 - 6 = 26.
  EXPECT_TRUE(regionNear(16, 26, 32, 12, {255, 0, 0, 255}));
}

TEST_F(ButtonTest, NineSliceModeStretchesTheImagesAndShowsTheLookAgain) {
  Button* button = place(Button::create(red_, green_));
  button->setNineSliceEnabled(true);
  // Nine-slice mode stops the size following the image and resets the look to the normal renderer.
  EXPECT_FALSE(button->isSizeFromRenderer());
  EXPECT_EQ(button->getLookState(), 0);
  EXPECT_EQ(button->getRenderer(), button->getStateRenderer(Button::NORMAL));
  button->setContentSize(Size(40, 20));
  drawFrame();
  EXPECT_TRUE(button->getStateRenderer(Button::NORMAL)->getContentSize().equals(Size(40, 20)));
  EXPECT_EQ(button->getStateRenderer(Button::NORMAL)->getScaleX(), 1.0f);
  // The renderer itself is resized to 40 x 20 rather than scaled, so it covers 12 to 52 and 22 to
  // 42.
  EXPECT_TRUE(regionNear(12, 22, 40, 20, {255, 0, 0, 255}));
  button->setNineSliceEnabled(false);
  EXPECT_TRUE(button->isSizeFromRenderer());
  // Leaving nine-slice mode returns to the normal image's size.
  EXPECT_EQ(button->getContentSize().width, 20.0f);
}

TEST_F(ButtonTest, ATitleAloneSizesTheButtonAndDrawsOverTheImages) {
  Button* button = Button::create();
  button->changeTitleText("OK");
  const Size title = button->getTitleLabel()->getContentSize();
  ASSERT_GT(title.width, 0.0f);
  // With no image, the title label alone gives the button its size.
  EXPECT_TRUE(button->getContentSize().equals(title));
  button->changeTitleFontSize(24);
  EXPECT_EQ(button->getTitleFontSize(), 24);
  EXPECT_GT(button->getContentSize().width, title.width);
  // With an image the image gives the size and the title sits at its centre, in front.
  button->loadNormalTexture(red_);
  EXPECT_EQ(button->getContentSize().width, 20.0f);
  // (10, 10) is the centre of the 20 x 20 image in the button's own coordinates.
  EXPECT_TRUE(button->getTitleLabel()->getPosition().equals(Vec2(10, 10)));
  EXPECT_GT(button->getTitleLabel()->getLocalZOrder(),
            button->getStateRenderer(Button::NORMAL)->getLocalZOrder());
  EXPECT_TRUE(button->getNormalOrTitleSize().width >= button->getTitleLabel()->getContentSize().width);
}

TEST_F(ButtonTest, ACloneHasTheSameImagesTitleAndZoom) {
  Button* source = Button::create(red_, green_);
  source->changeTitleText("Go");
  source->setZoomScale(0.25f);
  source->setPressedCapInsets(Rect(2, 2, 6, 6));
  // The cast checks that the clone is a Button, not just the type clone() returns.
  auto* copy = dynamic_cast<Button*>(source->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getTextureName(Button::NORMAL), red_);
  EXPECT_EQ(copy->getTextureName(Button::PRESSED), green_);
  EXPECT_EQ(copy->getTitleLabel()->getString(), "Go");
  EXPECT_EQ(copy->getZoomScale(), 0.25f);
  EXPECT_TRUE(copy->getCapInsets(Button::PRESSED).equals(Rect(2, 2, 6, 6)));
  EXPECT_TRUE(copy->isTouchEnabled());
}

}  // namespace
}  // namespace mirelo
