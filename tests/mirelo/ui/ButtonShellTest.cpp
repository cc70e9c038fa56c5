// Buttons as the game uses them, end to end on the headless backend: the application is launched the way
// the game is, taps are injected as platform touches (window points), and what each look shows is read back
// from the presented frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ioskit/Application.h"
#include "ioskit/Bitmap.h"
#include "ioskit/Headless.h"
#include "ioskit/Screen.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventListenerTouchOneByOne.h"
#include "mirelo/platform/Application.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/platform/ios/AppController.h"
#include "mirelo/platform/ios/MRDirectorCaller.h"
#include "mirelo/render/GLProgramCache.h"
#include "mirelo/render/GLProgramState.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/LayerColor.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/scene/SpriteFrameCache.h"
#include "mirelo/ui/Button.h"
#include "tests/mirelo/ui/WidgetTestSupport.h"

namespace mirelo {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

class ButtonShellApp : public Application {
 public:
  bool applicationDidFinishLaunching() override {
    Director* director = Director::getInstance();
    const Size frame = director->getGLView()->getFrameSize();
    director->getGLView()->setDesignResolutionSize(frame.width, frame.height, DesignFitPolicy::STRETCH);
    director->setAnimationInterval(1.0 / 60);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(ColorRGBA(64, 64, 64, 255)), -100);
    director->runWithScene(scene);
    return true;
  }
  void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
  void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }
  void chooseGLContextAttributes() override { GLView::setGLContextAttributes({8, 8, 8, 8, 24, 8}); }
};

class ButtonShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ioskit::Screen::main().setSize({kWidth, kHeight});
    ioskit::Screen::main().setScale(1);
    GLStateCache::invalidate();
    app_ = new ButtonShellApp();
    AppController::registerClass();
    ASSERT_TRUE(ioskit::Application::launch(AppController::kClassName));
    ioskit::Headless::step(1);
    scene_ = Director::getInstance()->getRunningScene();
    ASSERT_NE(scene_, nullptr);
    red_ = test::writeSolidPNG(files_, "red.png", 20, 10, 0xff0000ffu);
    green_ = test::writeSolidPNG(files_, "green.png", 20, 10, 0x00ff00ffu);
    blue_ = test::writeSolidPNG(files_, "blue.png", 20, 10, 0x0000ffffu);
  }
  void TearDown() override {
    SpriteFrameCache::destroyInstance();
    MRDirectorCaller::destroy();
    GLView::resetTouchSlots();
    Director::destroyInstance();
    // Programs belong to the context that goes with the application.
    ProgramStateCache::destroyInstance();
    GLProgramCache::destroyInstance();
    ioskit::Application::shutdown();
    delete app_;
    ioskit::Screen::main().reload();
  }

  // A button of the three images, centred at a point in GL coordinates.
  ui::Button* addButton(const Vec2& centre, int z = 0) {
    ui::Button* button = ui::Button::create(red_, green_, blue_, ui::Widget::TextureSource::FILE_PATH);
    EXPECT_NE(button, nullptr);
    button->setPosition(centre);
    scene_->addChild(button, z);
    return button;
  }

  // The colour at a point in GL coordinates after the next refresh.
  ioskit::Bitmap::Pixel shownAt(const Vec2& at) {
    ioskit::Headless::step(1);
    ioskit::Bitmap frame;
    EXPECT_TRUE(ioskit::Headless::captureFrame(frame));
    return frame.pixel(static_cast<int>(at.x), kHeight - 1 - static_cast<int>(at.y));
  }

  // Platform touches are in window points, y downwards.
  static void touch(ioskit::TouchPhase phase, const Vec2& at) {
    ioskit::Headless::touch(phase, 1, {at.x, static_cast<double>(kHeight) - at.y});
  }
  static void tap(const Vec2& at) {
    touch(ioskit::TouchPhase::Began, at);
    touch(ioskit::TouchPhase::Ended, at);
  }

  static constexpr ioskit::Bitmap::Pixel kRed{255, 0, 0, 255};
  static constexpr ioskit::Bitmap::Pixel kGreen{0, 255, 0, 255};
  static constexpr ioskit::Bitmap::Pixel kBlue{0, 0, 255, 255};
  static constexpr ioskit::Bitmap::Pixel kGrey{64, 64, 64, 255};

  ButtonShellApp* app_ = nullptr;
  Scene* scene_ = nullptr;
  support::TempFolder files_;
  std::string red_, green_, blue_;
};

TEST_F(ButtonShellTest, EachLookShowsItsImageAndAReleaseInsideClicksOnce) {
  ui::Button* button = addButton(Vec2(40, 60));
  test::TouchRecord record;
  record.attach(button);
  EXPECT_EQ(button->getContentSize().width, 20.0f);  // the normal image's size
  EXPECT_EQ(shownAt(Vec2(40, 60)), kRed);
  EXPECT_EQ(shownAt(Vec2(49, 64)), kRed);  // the image covers the button, corner to corner
  EXPECT_EQ(shownAt(Vec2(51, 60)), kGrey);

  touch(ioskit::TouchPhase::Began, Vec2(40, 60));
  EXPECT_EQ(shownAt(Vec2(40, 60)), kGreen);
  EXPECT_EQ(shownAt(Vec2(51, 60)), kGrey);  // the pressed image is not enlarged
  touch(ioskit::TouchPhase::Ended, Vec2(40, 60));
  EXPECT_EQ(shownAt(Vec2(40, 60)), kRed);
  EXPECT_EQ(record.phases, (std::vector<int>{0, 2}));
  EXPECT_EQ(record.clicks, 1);

  button->setBright(false);
  EXPECT_EQ(shownAt(Vec2(40, 60)), kBlue);
  button->setBright(true);
  EXPECT_EQ(shownAt(Vec2(40, 60)), kRed);
}

TEST_F(ButtonShellTest, ATouchThatLeavesAndEndsOutsideDoesNotClick) {
  ui::Button* button = addButton(Vec2(40, 60));
  test::TouchRecord record;
  record.attach(button);

  touch(ioskit::TouchPhase::Began, Vec2(40, 60));
  touch(ioskit::TouchPhase::Moved, Vec2(80, 60));
  EXPECT_EQ(shownAt(Vec2(40, 60)), kRed);  // the look follows the finger out
  touch(ioskit::TouchPhase::Ended, Vec2(80, 60));
  EXPECT_EQ(record.phases, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(record.clicks, 0);

  // Out and back in before lifting still clicks.
  record.phases.clear();
  touch(ioskit::TouchPhase::Began, Vec2(40, 60));
  touch(ioskit::TouchPhase::Moved, Vec2(80, 60));
  touch(ioskit::TouchPhase::Moved, Vec2(45, 62));
  EXPECT_EQ(shownAt(Vec2(40, 60)), kGreen);
  touch(ioskit::TouchPhase::Ended, Vec2(45, 62));
  EXPECT_EQ(record.phases, (std::vector<int>{0, 1, 1, 2}));
  EXPECT_EQ(record.clicks, 1);
}

TEST_F(ButtonShellTest, TheFrontButtonSwallowsAndADisabledOneLetsTheTouchThrough) {
  ui::Button* back = addButton(Vec2(40, 60), 0);
  ui::Button* front = addButton(Vec2(50, 60), 1);
  test::TouchRecord backRecord, frontRecord;
  backRecord.attach(back);
  frontRecord.attach(front);
  int unclaimed = 0;
  test::countUnclaimedTouches(&unclaimed);

  tap(Vec2(45, 60));  // where both are
  EXPECT_EQ(frontRecord.clicks, 1);
  EXPECT_EQ(backRecord.clicks, 0);
  EXPECT_TRUE(backRecord.phases.empty());
  EXPECT_EQ(unclaimed, 0);

  tap(Vec2(32, 60));  // the back one alone
  EXPECT_EQ(backRecord.clicks, 1);
  tap(Vec2(100, 60));  // neither
  EXPECT_EQ(unclaimed, 1);

  // Disabled: the front button ignores the touch (and keeps its look); the one behind takes it.
  front->setEnabled(false);
  touch(ioskit::TouchPhase::Began, Vec2(45, 60));
  EXPECT_EQ(shownAt(Vec2(55, 60)), kRed);
  EXPECT_EQ(shownAt(Vec2(33, 60)), kGreen);
  touch(ioskit::TouchPhase::Ended, Vec2(45, 60));
  EXPECT_EQ(frontRecord.clicks, 1);
  EXPECT_EQ(frontRecord.phases.size(), 2u);
  EXPECT_EQ(backRecord.clicks, 2);
  EXPECT_EQ(unclaimed, 1);
}

}  // namespace
}  // namespace mirelo
