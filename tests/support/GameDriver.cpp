#include "tests/support/GameDriver.h"

#include <cmath>
#include <iterator>
#include <utility>

#include "game/AppDelegate.h"
#include "ioskit/Application.h"
#include "ioskit/Clock.h"
#include "ioskit/Headless.h"
#include "ioskit/Screen.h"
#include "ioskit/ViewController.h"
#include "ioskit/Window.h"
#include "mirelo/platform/Application.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/platform/ImagePrefetch.h"
#include "mirelo/platform/ios/AppController.h"
#include "mirelo/platform/ios/MRDirectorCaller.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/scene/SpriteFrameCache.h"
#include "tests/support/UndrawnFrames.h"

namespace support {

using mirelo::Director;

// The launch steps of the game's application delegate, with the first screen left to the test.
class GameDriver::App : public mirelo::Application {
 public:
  explicit App(SceneFactory firstScene) : firstScene_(std::move(firstScene)) {}

  bool applicationDidFinishLaunching() override {
    Director* director = Director::getInstance();
    mirelo::GLView* view = director->getGLView();
    const mirelo::Size frame = view->getFrameSize();
    view->setDesignResolutionSize(frame.width, frame.height, mirelo::DesignFitPolicy::STRETCH);
    director->setAnimationInterval(1.0 / 60);
    for (const char* sheet : pelvarin::AppDelegate::kSheets)
      mirelo::SpriteFrameCache::getInstance()->loadSheet(sheet);
    mirelo::Scene* scene = firstScene_ ? firstScene_() : nullptr;
    mirelo::ImagePrefetch::finish();
    if (!scene) return false;
    director->runWithScene(scene);
    return true;
  }
  void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
  void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }
  void chooseGLContextAttributes() override { mirelo::GLView::setGLContextAttributes({8, 8, 8, 8, 24, 8}); }

 private:
  SceneFactory firstScene_;
};

GameDriver::~GameDriver() {
  stop();
}

bool GameDriver::start(const Screen& screen, SceneFactory firstScene) {
  stop();
  screen_ = screen;
  ioskit::Screen::main().setSize({screen.width / screen.scale, screen.height / screen.scale});
  ioskit::Screen::main().setScale(screen.scale);
  mirelo::GLStateCache::invalidate();
  userData_ = std::make_unique<TempFolder>();
  dataHome_ = std::make_unique<ScopedEnv>("XDG_DATA_HOME", userData_->path());
  app_ = new App(std::move(firstScene));
  // As the game's main does: the launch's pictures decode on a thread of their own while the window and the
  // GL come up (those the first screen does not load are dropped once it is made).
  mirelo::ImagePrefetch::start(
      {std::begin(pelvarin::AppDelegate::kLaunchImages), std::end(pelvarin::AppDelegate::kLaunchImages)});
  mirelo::AppController::registerClass();
  running_ = true;
  if (!ioskit::Application::launch(mirelo::AppController::kClassName) || !runningScene()) {
    stop();
    return false;
  }
  return true;
}

void GameDriver::stop() {
  if (!running_) return;
  running_ = false;
  // The director's own end: at the next refresh it takes the scene off the stage and lets go of every
  // cache and GL object of this context, so that a later start in the same process begins clean.
  Director::getInstance()->end();
  step(1);
  mirelo::MRDirectorCaller::destroy();
  mirelo::ImagePrefetch::finish();  // a launch that failed before its end leaves nothing decoded behind
  mirelo::GLView::resetTouchSlots();
  ioskit::Application::shutdown();
  delete app_;
  app_ = nullptr;
  dataHome_.reset();
  userData_.reset();
  ioskit::Screen::main().reload();
}

bool GameDriver::show(const SceneFactory& scene) {
  mirelo::Scene* next = running_ && scene ? scene() : nullptr;
  if (!next) return false;
  Director::getInstance()->replaceScene(next);
  step(1);
  return runningScene() == next;
}

void GameDriver::leap(double seconds) {
  if (seconds > ioskit::Clock::kRefreshInterval)
    ioskit::Clock::advance(seconds - ioskit::Clock::kRefreshInterval);
  step(1);
}

void GameDriver::step(int frames) {
  if (frames <= 0) return;
  // Only the last frame's picture can be read (the frame stays presented until the next step), so the
  // ones before it run their whole main loop but skip the software rasteriser's pixel work.
  {
    UndrawnFrames undrawn;
    for (int i = 1; i < frames; ++i) stepOne();
  }
  stepOne();
}

void GameDriver::stepOne() {
  ioskit::Headless::step(1);
  dismissCoveringSheet();
}

void GameDriver::dismissCoveringSheet() {
  ioskit::Application* app = ioskit::Application::shared();
  ioskit::Window* window = app ? app->keyWindow() : nullptr;
  ioskit::ViewController* root = window ? window->rootViewController() : nullptr;
  if (root && root->presentedViewController()) root->dismissViewControllerAnimated(false);
}

void GameDriver::stepSeconds(double seconds) {
  step(static_cast<int>(std::lround(seconds * 60)));
}

// Design units are the screen's pixels with y up; the window takes points with y down.
ioskit::Point GameDriver::windowPoint(const mirelo::Vec2& design) const {
  return {design.x / screen_.scale, (screen_.height - design.y) / screen_.scale};
}

void GameDriver::touchDown(const mirelo::Vec2& design) {
  ioskit::Headless::touch(ioskit::TouchPhase::Began, 1, windowPoint(design));
}

void GameDriver::touchUp(const mirelo::Vec2& design) {
  ioskit::Headless::touch(ioskit::TouchPhase::Ended, 1, windowPoint(design));
}

void GameDriver::tap(const mirelo::Vec2& design) {
  touchDown(design);
  touchUp(design);
}

mirelo::Size GameDriver::visibleSize() const {
  return Director::getInstance()->getVisibleSize();
}

mirelo::Scene* GameDriver::runningScene() const {
  return running_ ? Director::getInstance()->getRunningScene() : nullptr;
}

mirelo::Node* GameDriver::findNode(const std::function<bool(mirelo::Node*)>& match) const {
  std::function<mirelo::Node*(mirelo::Node*)> search = [&](mirelo::Node* node) -> mirelo::Node* {
    if (match(node)) return node;
    for (mirelo::Node* child : node->getChildren())
      if (mirelo::Node* found = search(child)) return found;
    return nullptr;
  };
  mirelo::Scene* scene = runningScene();
  return scene ? search(scene) : nullptr;
}

bool GameDriver::saveFrame(const std::string& pngPath) const {
  return ioskit::Headless::saveFrame(pngPath);
}

}  // namespace support
