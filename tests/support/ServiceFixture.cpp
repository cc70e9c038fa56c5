/*
 * Launches the headless application through a registered delegate that builds a window, a root
 * controller and a full-screen view. Before that, it points the user's folders into the temporary
 * folder and resets shared state left by earlier tests. TearDown shuts the application down and
 * resets the same state. root reaches the controller through the application's delegate, so it
 * works only while that application runs.
 */
#include "tests/support/ServiceFixture.h"

#include "ioskit/Headless.h"
#include "ioskit/Screen.h"
#include "ioskit/foundation/UserDefaults.h"
#include "ioskit/games/LocalPlayer.h"
#include "ioskit/social/ComposeViewController.h"

namespace support {

using namespace ioskit;

namespace {

class ServiceDelegate : public ApplicationDelegate {
 public:
  std::unique_ptr<Window> window;
  std::unique_ptr<ViewController> controller;

  bool didFinishLaunching(Application&) override {
    window = std::make_unique<Window>(Screen::main().bounds());
    controller = std::make_unique<ViewController>();
    controller->setView(std::make_unique<View>(window->bounds()));
    window->setRootViewController(controller.get());
    window->makeKeyAndVisible();
    return true;
  }
};
// This name is what Application::launch looks up in SetUp.
ApplicationDelegateRegistration<ServiceDelegate> registerServiceDelegate("ServiceDelegate");

}  // namespace

void ServiceFixture::SetUp() {
  data_.emplace("XDG_DATA_HOME", home_.file("data"));
  config_.emplace("XDG_CONFIG_HOME", home_.file("config"));
  cache_.emplace("XDG_CACHE_HOME", home_.file("cache"));
  // nullopt unsets these, so values from the host environment cannot leak into a test.
  share_.emplace("IOSKIT_SHARE", std::nullopt);
  openUrls_.emplace("IOSKIT_OPEN_URLS", std::nullopt);
  ads_.emplace("IOSKIT_ADS", "house");
  // These singletons outlive each test, so they are reset before launch.
  UserDefaults::resetStandardUserDefaults();
  LocalPlayer::localPlayer().signOut();
  ComposeViewController::forgetSentPosts();
  Screen::main().setSize({568, 320});
  Screen::main().setScale(2);
  // If launch fails, ASSERT_TRUE ends SetUp at this point and the test is marked failed.
  ASSERT_TRUE(Application::launch("ServiceDelegate"));
}

void ServiceFixture::TearDown() {
  Application::shutdown();
  LocalPlayer::localPlayer().signOut();
  UserDefaults::resetStandardUserDefaults();
  Screen::main().reload();
}

ViewController* ServiceFixture::root() const {
  // The static_cast holds only because SetUp launched with ServiceDelegate.
  return static_cast<ServiceDelegate*>(Application::shared()->delegate())->controller.get();
}

void ServiceFixture::settle(int passes) {
  Headless::step(passes);
}

void ServiceFixture::click(Point where) {
  // Both phases use touch id 1 at the same point, so they form a single tap.
  Headless::touch(TouchPhase::Began, 1, where);
  Headless::touch(TouchPhase::Ended, 1, where);
}

}  // namespace support
