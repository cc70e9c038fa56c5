#pragma once

// What the widget tests share: the sprite tests' director drawing into a 64 x 64 target at one pixel per
// point, with a running scene over a grey background, touches sent through the GL view to the real event
// dispatcher, and solid-colour image files.

#include <cstdint>
#include <string>
#include <vector>

#include "ioskit/Bitmap.h"
#include "mirelo/foundation/ColorRGBA.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventListenerTouchOneByOne.h"
#include "mirelo/foundation/EventTouch.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/LayerColor.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/ui/Widget.h"
#include "tests/mirelo/scene/SpriteTestSupport.h"
#include "tests/support/TempFolder.h"

namespace mirelo::test {

// The grey every widget test draws over.
constexpr RGBA kBackground{64, 64, 64, 255};

// Writes a w x h PNG of one colour (0xRRGGBBAA) and returns its path.
inline std::string writeSolidPNG(const support::TempFolder& folder, const std::string& name, int w, int h,
                                 uint32_t colour) {
  ioskit::Bitmap bitmap(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      bitmap.setPixel(x, y,
                      {static_cast<uint8_t>(colour >> 24), static_cast<uint8_t>(colour >> 16),
                       static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour)});
    }
  }
  const std::string path = folder.file(name);
  EXPECT_TRUE(bitmap.writePNG(path));
  return path;
}

// Every touch phase a widget reported, as numbers (0 began ... 3 cancelled), and its clicks.
struct TouchRecord {
  std::vector<int> phases;
  int clicks = 0;

  void attach(ui::Widget* widget) {
    widget->setTouchCallback(
        [this](Ref*, ui::Widget::TouchPhase phase) { phases.push_back(static_cast<int>(phase)); });
    widget->setClickCallback([this](Ref*) { ++clicks; });
  }
};

// Counts, in *count, the touches no node-bound listener claimed: a listener behind every node that claims
// nothing itself. The count must outlive every touch sent while the director lives.
inline void countUnclaimedTouches(int* count) {
  auto* listener = EventListenerTouchOneByOne::create();
  listener->setBeganCallback([count](Touch*, Event*) {
    ++*count;
    return false;
  });
  listener->setFixedPriority(1);
  listener->setRegistered(true);
  listener->setPaused(false);
  Director::getInstance()->getEventDispatcher()->addListener(listener);
}

class WidgetGLTest : public SpriteGLTest {
 protected:
  void SetUp() override {
    SpriteGLTest::SetUp();
    view_ = Director::getInstance()->getGLView();
    scene_ = Scene::create();
    scene_->addChild(LayerColor::create(ColorRGBA(kBackground.r, kBackground.g, kBackground.b, 255)), -100);
    Director::getInstance()->runWithScene(scene_);
    drawFrame();
  }
  void TearDown() override {
    GLView::resetTouchSlots();
    SpriteGLTest::TearDown();
  }

  // One frame of the running scene, read back.
  ioskit::Bitmap drawFrame() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer());
    Director::getInstance()->drawScene();
    return readPixels();
  }

  // A touch at a point in GL coordinates (origin bottom left), through the view's touch slots.
  void touch(EventTouch::Phase phase, const Vec2& at, intptr_t finger = 1) {
    const float x = at.x;
    const float y = static_cast<float>(height()) - at.y;
    switch (phase) {
      case EventTouch::Phase::Began:
        view_->handleTouchesBegin(1, &finger, &x, &y);
        break;
      case EventTouch::Phase::Moved:
        view_->handleTouchesMove(1, &finger, &x, &y);
        break;
      case EventTouch::Phase::Ended:
        view_->handleTouchesEnd(1, &finger, &x, &y);
        break;
      case EventTouch::Phase::Cancelled:
        view_->handleTouchesCancel(1, &finger, &x, &y);
        break;
    }
  }
  // Down and up at one point.
  void tap(const Vec2& at) {
    touch(EventTouch::Phase::Began, at);
    touch(EventTouch::Phase::Ended, at);
  }

  GLView* view_ = nullptr;
  Scene* scene_ = nullptr;
  support::TempFolder files_;
};

}  // namespace mirelo::test
