#include "game/AppDelegate.h"

#include "game/HomeLayer.h"
#include "game/ios/NativeBridge.h"
#include "mirelo/foundation/Log.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/platform/GLViewImpl.h"
#include "mirelo/platform/ImagePrefetch.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/scene/SpriteFrameCache.h"

namespace pelvarin {

using mirelo::Director;

void AppDelegate::chooseGLContextAttributes() {
  mirelo::GLView::setGLContextAttributes({8, 8, 8, 8, 24, 8});
}

bool AppDelegate::applicationDidFinishLaunching() {
  Director* director = Director::getInstance();
  mirelo::GLView* view = director->getGLView();
  if (!view) {
    view = mirelo::GLViewImpl::create(kViewName);
    director->setGLView(view);
  }
  // Design units are the screen's pixels: every layout rule of the game reads V as the screen size.
  const mirelo::Size frame = view->getFrameSize();
  view->setDesignResolutionSize(frame.width, frame.height, mirelo::DesignFitPolicy::STRETCH);
  director->setAnimationInterval(1.0 / 60);
  for (const char* sheet : kSheets) mirelo::SpriteFrameCache::getInstance()->loadSheet(sheet);

  // Creating the home screen starts the menu music.
  if (mirelo::Scene* home = HomeLayer::createScene()) {
    director->runWithScene(home);
  } else {
    mirelo::logMessage("AppDelegate: the home screen cannot be built");
  }

  NativeBridge::loginGameCenter();
  NativeBridge::showBanner(NativeBridge::bannerAdUnitId(), kBannerAtBottomCentre);
  // Whatever main decoded ahead and the launch did not load is dropped now.
  mirelo::ImagePrefetch::finish();
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
  Director::getInstance()->startAnimation();
}

}  // namespace pelvarin
