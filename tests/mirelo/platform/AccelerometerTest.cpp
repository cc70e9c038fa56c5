/*
 * Checks how MRAccelerometerDispatcher turns raw accelerometer samples into the interface's frame
 * and passes them on. A plain table test covers the static rotation. The fixture tests run the
 * headless ioskit application, which launch builds through a delegate registered by name: a window
 * whose controller accepts every orientation. SetUp installs a fresh EventDispatcher with one
 * acceleration listener that copies each sample into received_, and exposes it through a global.
 * TearDown switches the sensor off, detaches that source, destroys the shared dispatcher, shuts
 * any launched application down and reloads the screen, so the next test starts fresh.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ioskit/Application.h"
#include "ioskit/Headless.h"
#include "ioskit/Screen.h"
#include "ioskit/ViewController.h"
#include "ioskit/Window.h"
#include "mirelo/foundation/Acceleration.h"
#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventListenerAcceleration.h"
#include "mirelo/platform/Device.h"
#include "mirelo/platform/ios/MRAccelerometerDispatcher.h"

using ioskit::InterfaceOrientation;
using mirelo::MRAccelerometerDispatcher;

namespace {

TEST(AccelerometerRotationTest, TurnsTheAxesToTheInterfaceOrDropsTheSample) {
  struct Case {
    int orientation;
    bool turned;
    double x, y;
  };
  // Worked turns of (0.1, 0.2): portrait keeps it, upside down negates both, landscape right gives
  // (-y, x) = (-0.2, 0.1), landscape left gives (y, -x) = (0.2, -0.1). Values outside 1 to 4
  // return false and leave both axes as passed.
  const Case cases[] = {
      {1, true, 0.1, 0.2},    // portrait
      {2, true, -0.1, -0.2},  // upside down: a half turn, not a mirror across the diagonal
      {3, true, -0.2, 0.1},   // landscape right
      {4, true, 0.2, -0.1},   // landscape left
      {0, false, 0.1, 0.2},   // unknown: untouched, and the caller drops the sample
      {5, false, 0.1, 0.2},  {-1, false, 0.1, 0.2},
  };
  for (const Case& c : cases) {
    // Reset on every pass, because the rotation writes into x and y in place.
    double x = 0.1, y = 0.2;
    EXPECT_EQ(MRAccelerometerDispatcher::rotateToOrientation(static_cast<InterfaceOrientation>(c.orientation),
                                                             x, y),
              c.turned)
        << c.orientation;
    EXPECT_DOUBLE_EQ(x, c.x) << c.orientation;
    EXPECT_DOUBLE_EQ(y, c.y) << c.orientation;
  }
}

// Accepting every orientation lets app->rotateTo succeed for each case in the fixture test.
class AnyOrientationController : public ioskit::ViewController {
 public:
  bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) override { return true; }
  unsigned supportedInterfaceOrientations() override { return ioskit::kOrientationMaskAll; }
};

class AccelerometerDelegate : public ioskit::ApplicationDelegate {
 public:
  std::unique_ptr<ioskit::Window> window;
  std::unique_ptr<AnyOrientationController> controller;
  bool didFinishLaunching(ioskit::Application& app) override {
    // Declaring all orientations and making the window key and visible gives the application an
    // interface orientation to report. Returning true lets launch succeed.
    app.setDeclaredOrientations(ioskit::kOrientationMaskAll);
    window = std::make_unique<ioskit::Window>(ioskit::Screen::main().bounds());
    controller = std::make_unique<AnyOrientationController>();
    controller->setView(std::make_unique<ioskit::View>(window->bounds()));
    window->setRootViewController(controller.get());
    window->makeKeyAndVisible();
    return true;
  }
};
// The name registered here must match the string passed to Application::launch.
ioskit::ApplicationDelegateRegistration<AccelerometerDelegate> registerDelegate("AccelerometerDelegate");

// A global, so the dispatcher source can be a lambda with no captures.
mirelo::EventDispatcher* gDispatcher = nullptr;

class AccelerometerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gDispatcher = new mirelo::EventDispatcher();
    gDispatcher->setEnabled(true);
    auto* listener = mirelo::EventListenerAcceleration::create(
        [this](mirelo::Acceleration* a, mirelo::Event*) { received_.push_back(*a); });
    listener->setFixedPriority(1);
    listener->setRegistered(true);
    listener->setPaused(false);
    gDispatcher->addListener(listener);
    // From here on, each delivered sample reaches the listener above through this dispatcher.
    MRAccelerometerDispatcher::setEventDispatcherSource([] { return gDispatcher; });
  }
  void TearDown() override {
    mirelo::Device::setAccelerometerEnabled(false);
    MRAccelerometerDispatcher::setEventDispatcherSource(nullptr);
    MRAccelerometerDispatcher::destroyInstance();
    if (ioskit::Application::shared()) ioskit::Application::shutdown();
    ioskit::Screen::main().reload();
    // The dispatcher was created with new in SetUp. Clearing the current autorelease pool drops
    // what the test queued there, so it does not carry into the next test.
    gDispatcher->release();
    gDispatcher = nullptr;
    mirelo::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
  }

  std::vector<mirelo::Acceleration> received_;
};

TEST_F(AccelerometerTest, SamplesArriveTurnedToTheStatusBarWhileSwitchedOn) {
  ASSERT_TRUE(ioskit::Application::launch("AccelerometerDelegate"));
  ioskit::Application* app = ioskit::Application::shared();
  auto* shared = MRAccelerometerDispatcher::sharedAccelerometerDispather();
  // The default interval is 0.02. After 0.05f is set, EXPECT_NEAR allows for the float-to-double
  // rounding.
  EXPECT_DOUBLE_EQ(shared->motionManager().accelerometerUpdateInterval(), 0.02);
  mirelo::Device::setAccelerometerInterval(0.05f);
  EXPECT_NEAR(shared->motionManager().accelerometerUpdateInterval(), 0.05, 1e-7);

  // While the accelerometer is off, an injected sample must reach no listener.
  ioskit::Headless::injectAcceleration(0.1, 0.2, -1);  // still off
  ioskit::Headless::step(1);
  EXPECT_TRUE(received_.empty());

  mirelo::Device::setAccelerometerEnabled(true);
  struct Case {
    InterfaceOrientation orientation;
    double x, y;
  };
  const Case cases[] = {
      {InterfaceOrientation::LandscapeRight, -0.2, 0.1},
      {InterfaceOrientation::LandscapeLeft, 0.2, -0.1},
      {InterfaceOrientation::Portrait, 0.1, 0.2},
      {InterfaceOrientation::PortraitUpsideDown, -0.1, -0.2},
  };
  for (const Case& c : cases) {
    // After each rotation one fresh sample must arrive exactly once, turned as in
    // rotateToOrientation, with z untouched. getAcceleration must hold the same turned x.
    ASSERT_TRUE(app->rotateTo(c.orientation));
    received_.clear();
    ioskit::Headless::injectAcceleration(0.1, 0.2, -1);
    ioskit::Headless::step(1);
    ASSERT_EQ(received_.size(), 1u) << static_cast<int>(c.orientation);
    EXPECT_DOUBLE_EQ(received_[0].x, c.x);
    EXPECT_DOUBLE_EQ(received_[0].y, c.y);
    EXPECT_DOUBLE_EQ(received_[0].z, -1);
    EXPECT_DOUBLE_EQ(shared->getAcceleration().x, c.x);
  }

  // Switching off again stops delivery.
  mirelo::Device::setAccelerometerEnabled(false);
  received_.clear();
  ioskit::Headless::injectAcceleration(0.1, 0.2, -1);
  ioskit::Headless::step(1);
  EXPECT_TRUE(received_.empty());
}

TEST_F(AccelerometerTest, ASampleWithoutAKnownOrientationIsDroppedNotFatal) {
  // No application: the interface has no orientation.
  ASSERT_EQ(ioskit::Application::shared(), nullptr);
  auto* shared = MRAccelerometerDispatcher::sharedAccelerometerDispather();
  // With no application the orientation is unknown. The sample is dropped before it is recorded,
  // so getAcceleration keeps its zero x and timestamp.
  shared->accelerometer({0.3, 0.4, 0.5, 12});
  EXPECT_TRUE(received_.empty());
  EXPECT_DOUBLE_EQ(shared->getAcceleration().x, 0);
  EXPECT_DOUBLE_EQ(shared->getAcceleration().timestamp, 0);
}

TEST_F(AccelerometerTest, WithoutAnEventDispatcherSamplesAreOnlyRecorded) {
  ASSERT_TRUE(ioskit::Application::launch("AccelerometerDelegate"));
  // With the source detached, the sample is still turned and recorded but not dispatched. (0.3,
  // 0.4) under landscape right gives x = -0.4, and the timestamp 12 is kept.
  MRAccelerometerDispatcher::setEventDispatcherSource(nullptr);
  auto* shared = MRAccelerometerDispatcher::sharedAccelerometerDispather();
  shared->accelerometer({0.3, 0.4, 0.5, 12});
  EXPECT_TRUE(received_.empty());
  EXPECT_DOUBLE_EQ(shared->getAcceleration().x, -0.4);  // landscape right, the start-up orientation
  EXPECT_DOUBLE_EQ(shared->getAcceleration().timestamp, 12);
}

}  // namespace
