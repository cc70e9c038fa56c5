#pragma once

#include "mirelo/platform/Application.h"

namespace pelvarin {

// The game's application object, the one Application of the process: at launch it sets up the view,
// the frame rate and the sprite sheets, starts the home screen and the platform services; in the
// background the director's drive stops, and it starts again in the foreground.
class AppDelegate : public mirelo::Application {
 public:
  AppDelegate() = default;
  ~AppDelegate() override = default;

  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  void chooseGLContextAttributes() override;

  static constexpr const char* kViewName = "Pelvarin";
  static constexpr const char* kSheets[] = {"PVSpriteSheet.plist", "PVSpriteSheet2.plist"};
  // The sheets' pictures and the home screen's background and buttons, in the order the launch loads them:
  // main has them decoded ahead (ImagePrefetch).
  static constexpr const char* kLaunchImages[] = {"PVSpriteSheet.png",
                                                  "PVSpriteSheet2.png",
                                                  "home-bg.jpg",
                                                  "play-button.png",
                                                  "play-button-selected.png",
                                                  "options-button.png",
                                                  "options-button-selected.png"};
  // Where showBanner places the banner: 1 the top left, anything else the bottom centre.
  static constexpr int kBannerAtBottomCentre = 2;
};

}  // namespace pelvarin
