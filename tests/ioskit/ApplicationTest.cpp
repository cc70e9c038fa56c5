/*
 * Drives a headless application through launch, life cycle, touches, rotation, URL opening, the
 * accelerometer and GL presentation, using Headless to inject input and step the run loop.
 * TestDelegate is registered under a name and builds the window, a RecordingController and a
 * full-screen RecordingView. All three append to the global gEvents, so tests compare one ordered
 * list of delegate callbacks, notifications, layouts and rotations. ApplicationTest launches that
 * delegate on a 568x320 screen at scale 2 before each test, shuts it down afterwards, and rereads
 * screen and device from the environment. GLDelegate and ClearView instead check frames drawn by
 * layout and by a display link.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ioskit/Application.h"
#include "ioskit/Device.h"
#include "ioskit/DisplayLink.h"
#include "ioskit/GLContext.h"
#include "ioskit/GLLayer.h"
#include "ioskit/Headless.h"
#include "ioskit/MotionManager.h"
#include "ioskit/RunLoop.h"
#include "ioskit/Screen.h"
#include "ioskit/ViewController.h"
#include "ioskit/Window.h"
#include "ioskit/foundation/NotificationCenter.h"

namespace ioskit {
namespace {

// Shared by the delegate, the controller, the views and the notification observers; tests that
// compare it clear it first.
std::vector<std::string> gEvents;

// A view that records the touches it is handed: "phase:id@x,y" with ids numbered in order of appearance.
class RecordingView : public View {
 public:
  using View::View;
  std::vector<std::string> log;
  std::vector<Touch*> seen;  // distinct touch objects, in order

  void layoutSubviews() override { gEvents.push_back("layout"); }
  void touchesBegan(const TouchSet& t, const TouchEvent& e) override { record("began", t, e); }
  void touchesMoved(const TouchSet& t, const TouchEvent& e) override { record("moved", t, e); }
  void touchesEnded(const TouchSet& t, const TouchEvent& e) override { record("ended", t, e); }
  void touchesCancelled(const TouchSet& t, const TouchEvent& e) override { record("cancelled", t, e); }

 private:
  // Numbers each touch by its index in seen, appending any unseen touch, so ids follow first
  // appearance: fingers 7 and 8 become 0 and 1. It also checks that every touch handed over is in
  // the event's allTouches.
  void record(const char* phase, const TouchSet& touches, const TouchEvent& event) {
    std::string line = phase;
    for (Touch* t : touches) {
      size_t id = std::find(seen.begin(), seen.end(), t) - seen.begin();
      if (id == seen.size()) seen.push_back(t);
      Point p = t->locationInView(this);
      line += " " + std::to_string(id) + "@" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
      EXPECT_NE(std::find(event.allTouches.begin(), event.allTouches.end(), t), event.allTouches.end());
    }
    log.push_back(line);
  }
};

class RecordingController : public ViewController {
 public:
  // This answer governs rotation only before system version 6; later versions use
  // supportedInterfaceOrientations below, as the rotation test's cases show.
  bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) override { return isLandscape(o); }
  unsigned supportedInterfaceOrientations() override { return kOrientationMaskAllButUpsideDown; }
  // Records the old orientation as its integer together with the view's size after the turn, so
  // tests can see whether the bounds changed before this call.
  void didRotateFromInterfaceOrientation(InterfaceOrientation from) override {
    gEvents.push_back("rotated from " + std::to_string(int(from)) + " to size " +
                      std::to_string(int(view()->bounds().size.width)) + "x" +
                      std::to_string(int(view()->bounds().size.height)));
  }
};

// The shape of the engine's start-up: window, a full-screen view owned by the root view controller.
class TestDelegate : public ApplicationDelegate {
 public:
  std::unique_ptr<Window> window;
  std::unique_ptr<RecordingController> controller;
  RecordingView* view = nullptr;

  // The window and controller are held by the delegate so they last until shutdown; view is a raw
  // pointer into the view the controller owns.
  bool didFinishLaunching(Application& app) override {
    gEvents.push_back("launch");
    window = std::make_unique<Window>(Screen::main().bounds());
    controller = std::make_unique<RecordingController>();
    auto v = std::make_unique<RecordingView>(window->bounds());
    view = v.get();
    controller->setView(std::move(v));
    window->setRootViewController(controller.get());
    window->makeKeyAndVisible();
    return true;
  }
  void didBecomeActive(Application&) override { gEvents.push_back("active"); }
  void willResignActive(Application&) override { gEvents.push_back("resign"); }
  void didEnterBackground(Application&) override { gEvents.push_back("background"); }
  void willEnterForeground(Application&) override { gEvents.push_back("foreground"); }
  void willTerminate(Application&) override { gEvents.push_back("terminate"); }
  void didReceiveMemoryWarning(Application&) override { gEvents.push_back("memory"); }
};
// Registration under "TestDelegate" happens at static initialisation, so Application::launch can
// find the class by name, and a later registration of the same name is refused.
ApplicationDelegateRegistration<TestDelegate> registerTestDelegate("TestDelegate");

class ApplicationTest : public ::testing::Test {
 protected:
  // The screen is set before launch so that the window and view take 568x320 points. The delegate
  // is cast back to reach the recorded view.
  void SetUp() override {
    gEvents.clear();
    Screen::main().setSize({568, 320});
    Screen::main().setScale(2);
    ASSERT_TRUE(Application::launch("TestDelegate"));
    app = Application::shared();
    delegate = static_cast<TestDelegate*>(app->delegate());
  }
  // Reloading screen and device rereads them from the environment, undoing the size, scale and
  // version that tests set.
  void TearDown() override {
    Application::shutdown();
    Screen::main().reload();
    Device::current().reload();
  }
  std::vector<std::string>& log() { return delegate->view->log; }

  Application* app = nullptr;
  TestDelegate* delegate = nullptr;
};

TEST(ApplicationLaunchTest, UnknownDelegateClassFailsAndLeavesNoApplication) {
  // A second registration of an existing name is refused, as is an empty name with a null factory.
  // Launching an unknown name leaves shared() null, and main returns 1 for an unknown or null
  // name.
  EXPECT_FALSE(ApplicationDelegate::registerClass(
      "TestDelegate", []() -> std::unique_ptr<ApplicationDelegate> { return nullptr; }))
      << "a name is registered once";
  EXPECT_FALSE(ApplicationDelegate::registerClass("", nullptr));
  EXPECT_FALSE(Application::launch("NoSuchDelegate"));
  EXPECT_EQ(Application::shared(), nullptr);
  EXPECT_EQ(Application::main(0, nullptr, "NoSuchDelegate"), 1);
  EXPECT_EQ(Application::main(0, nullptr, nullptr), 1);
}

TEST_F(ApplicationTest, LifeCycleCallbacksArriveInOrderAndOnlyWhenTheyApply) {
  // Everyone else hears the changes through the notification centre, after the delegate.
  for (const char* name :
       {Application::kWillResignActiveNotification, Application::kDidBecomeActiveNotification,
        Application::kDidEnterBackgroundNotification, Application::kWillEnterForegroundNotification,
        Application::kWillTerminateNotification}) {
    // The lambda strips the leading "Application" from each name, so ApplicationWillResignActive
    // logs as "posted WillResignActive". Because the observer is added after launch, it misses the
    // launch's own activation.
    NotificationCenter::defaultCenter().addObserver(this, name, app, [](const Notification& n) {
      gEvents.push_back("posted " + n.name.substr(std::string("Application").size()));
    });
  }
  EXPECT_FALSE(Application::launch("TestDelegate")) << "one application per process";
  EXPECT_EQ(app->state(), Application::State::Active);
  EXPECT_EQ(app->keyWindow(), delegate->window.get());
  EXPECT_EQ(app->statusBarOrientation(), InterfaceOrientation::LandscapeRight);
  // Each state change succeeds only when it actually changes the state, so a repeat returns false.
  EXPECT_FALSE(Headless::enterForeground()) << "already in the foreground";
  EXPECT_TRUE(Headless::enterBackground());
  EXPECT_FALSE(Headless::enterBackground());
  EXPECT_EQ(app->state(), Application::State::Background);
  EXPECT_TRUE(Headless::enterForeground());
  Headless::memoryWarning();
  Application::shutdown();
  EXPECT_EQ(Application::shared(), nullptr);
  NotificationCenter::defaultCenter().removeObserver(this);
  // Every transition reaches the delegate first and the notification after it. Going to the
  // background is preceded by resign, and coming to the foreground is followed by active.
  EXPECT_EQ(gEvents, (std::vector<std::string>{
                         "launch", "active", "layout", "resign", "posted WillResignActive", "background",
                         "posted DidEnterBackground", "foreground", "posted WillEnterForeground", "active",
                         "posted DidBecomeActive", "memory", "terminate", "posted WillTerminate"}));
}

TEST_F(ApplicationTest, TouchKeepsItsIdentityFromBeganToEnded) {
  // With single touch, finger 8 is ignored throughout, yet its Ended still releases it, so
  // liveTouchCount reaches zero.
  Headless::touches(TouchPhase::Began, {{7, {10, 20}}, {8, {30, 40}}});
  Headless::touch(TouchPhase::Moved, 7, {11, 21});
  Headless::touches(TouchPhase::Ended, {{8, {31, 41}}, {7, {12, 22}}});
  EXPECT_EQ(app->liveTouchCount(), 0u);
  // With multiple touch off the view gets the first finger only.
  EXPECT_EQ(log(), (std::vector<std::string>{"began 0@10,20", "moved 0@11,21", "ended 0@12,22"}));

  delegate->view->setMultipleTouchEnabled(true);
  log().clear();
  delegate->view->seen.clear();
  // Fingers 1, 2 and 3 become ids 0, 1 and 2. Each log line lists touches in the order the input
  // named them, and each finger keeps one object from began to ended.
  Headless::touches(TouchPhase::Began, {{1, {10, 20}}, {2, {30, 40}}});
  Headless::touches(TouchPhase::Moved, {{2, {32, 42}}, {1, {12, 22}}});
  Headless::touch(TouchPhase::Ended, 1, {13, 23});
  Headless::touch(TouchPhase::Began, 3, {50, 60});  // a new finger: a new touch object
  Headless::touches(TouchPhase::Ended, {{2, {33, 43}}, {3, {51, 61}}});
  EXPECT_EQ(log(), (std::vector<std::string>{"began 0@10,20 1@30,40", "moved 1@32,42 0@12,22",
                                             "ended 0@13,23", "began 2@50,60", "ended 1@33,43 2@51,61"}));
  // Three fingers give three distinct touch objects.
  EXPECT_EQ(delegate->view->seen.size(), 3u);
}

TEST_F(ApplicationTest, InconsistentTouchInputIsIgnored) {
  // Expected: only finger 2's first began and its end reach the view. The repeat began is dropped,
  // keeping 5,5. Finger 3 is refused as a second touch, finger 4 hits no view, and moves or ends
  // of fingers that never began are ignored.
  Headless::touch(TouchPhase::Moved, 1, {1, 1});  // never began
  Headless::touch(TouchPhase::Ended, 1, {1, 1});
  Headless::touch(TouchPhase::Began, 2, {5, 5});
  Headless::touch(TouchPhase::Began, 2, {6, 6});  // began twice
  Headless::touch(TouchPhase::Began, 3, {7, 7});  // second finger on a single-touch view
  Headless::touch(TouchPhase::Moved, 3, {8, 8});
  Headless::touch(TouchPhase::Ended, 3, {8, 8});
  Headless::touch(TouchPhase::Began, 4, {-5, 9999});  // outside every view
  Headless::touch(TouchPhase::Ended, 4, {1, 1});
  Headless::touch(TouchPhase::Ended, 2, {9, 9});
  EXPECT_EQ(log(), (std::vector<std::string>{"began 0@5,5", "ended 0@9,9"}));
  EXPECT_EQ(app->liveTouchCount(), 0u);
}

TEST_F(ApplicationTest, BackgroundCancelsLiveTouches) {
  Headless::touch(TouchPhase::Began, 1, {5, 5});
  Headless::touch(TouchPhase::Moved, 1, {6, 6});
  // Going to the background cancels the live touch at its last position, 6,6, and input is dropped
  // until the foreground returns. The later finger gets id 1 because its object is new.
  ASSERT_TRUE(Headless::enterBackground());
  Headless::touch(TouchPhase::Ended, 1, {7, 7});  // the finger lifts later: the touch is gone already
  Headless::touch(TouchPhase::Began, 2, {8, 8});  // nothing begins in the background
  Headless::touch(TouchPhase::Ended, 2, {8, 8});
  EXPECT_EQ(app->liveTouchCount(), 0u);
  ASSERT_TRUE(Headless::enterForeground());
  Headless::touch(TouchPhase::Began, 3, {9, 9});
  EXPECT_EQ(log(),
            (std::vector<std::string>{"began 0@5,5", "moved 0@6,6", "cancelled 0@6,6", "began 1@9,9"}));
}

TEST_F(ApplicationTest, TouchesReachTheDeepestViewInItsCoordinates) {
  // The child's origin is {100,50}, so window point {110,60} becomes {10,10} in the child, and
  // {300,300} becomes {200,250} even though it lies outside the child's 40x40 frame.
  RecordingView child(Rect{{100, 50}, {40, 40}});
  delegate->view->addSubview(&child);
  Headless::touch(TouchPhase::Began, 1, {110, 60});
  Headless::touch(TouchPhase::Moved, 1, {300, 300});  // stays with the view it began in
  Headless::touch(TouchPhase::Ended, 1, {300, 300});
  EXPECT_EQ(child.log, (std::vector<std::string>{"began 0@10,10", "moved 0@200,250", "ended 0@200,250"}));
  EXPECT_TRUE(log().empty());
}

TEST_F(ApplicationTest, ViewDeletedWhileTouchedGetsNoMoreTouches) {
  auto child = std::make_unique<RecordingView>(Rect{{0, 0}, {40, 40}});
  delegate->view->addSubview(child.get());
  Headless::touch(TouchPhase::Began, 1, {10, 10});
  EXPECT_EQ(child->log.size(), 1u);
  // After the touched view is deleted, later phases reach neither it nor its parent, and the touch
  // is still released.
  child.reset();
  Headless::touch(TouchPhase::Moved, 1, {11, 11});
  Headless::touch(TouchPhase::Ended, 1, {11, 11});
  EXPECT_EQ(app->liveTouchCount(), 0u);
  EXPECT_TRUE(log().empty());
}

TEST_F(ApplicationTest, RotationAsksTheControllerAsTheSystemVersionRequires) {
  struct Case {
    const char* version;
    InterfaceOrientation to;
    bool turns;
    const char* event;
  } cases[] = {
      // Before 6: shouldAutorotateToInterfaceOrientation alone (this controller: landscape only).
      {"5.1", InterfaceOrientation::Portrait, false, nullptr},
      {"5.1", InterfaceOrientation::LandscapeLeft, true, "rotated from 3 to size 568x320"},
      // From 6: the controller's mask (26) narrowed by what the application declares (landscape).
      {"7.1", InterfaceOrientation::Portrait, false, nullptr},
      {"7.1", InterfaceOrientation::PortraitUpsideDown, false, nullptr},
      {"7.1", InterfaceOrientation::LandscapeLeft, true, "rotated from 3 to size 568x320"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " to " + std::to_string(int(c.to)));
    // Each case starts from LandscapeRight, so the from value printed in the event is the same for
    // every case.
    Device::current().setSystemVersion(c.version);
    ASSERT_TRUE(Headless::rotate(InterfaceOrientation::LandscapeRight));
    gEvents.clear();
    EXPECT_EQ(Headless::rotate(c.to), c.turns);
    EXPECT_EQ(app->statusBarOrientation(), c.turns ? c.to : InterfaceOrientation::LandscapeRight);
    // A refused turn leaves the status bar where it was and sends no rotation event.
    EXPECT_EQ(gEvents, c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{});
  }
  // Declared portrait too: the view takes the portrait shape before the controller hears of the turn.
  app->setDeclaredOrientations(kOrientationMaskAll);
  gEvents.clear();
  EXPECT_TRUE(Headless::rotate(InterfaceOrientation::Portrait));
  EXPECT_EQ(Screen::main().bounds().size, (Size{320, 568}));
  // After one step, both the rotation event and the layout are logged, with the rotation first.
  Headless::step(1);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"rotated from 4 to size 320x568", "layout"}));
}

TEST_F(ApplicationTest, OpensOnlyAbsoluteURLsAndRecordsThem) {
  // The cases expect a scheme that starts with a letter and uses only letters, digits, plus, dot
  // or minus, then a colon and a non-empty rest with no space, control character or DEL. Only
  // accepted URLs are recorded, in call order.
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://example.org/app?id=1", true},
      {"store-app://example.org/app/id1", true},
      {"mailto:someone@example.org", true},
      {"x+y.z-w:rest", true},
      {"", false},
      {"no scheme", false},
      {":nothing", false},
      {"https:", false},
      {"-n:option", false},
      {"1http://x", false},
      {"https://a b", false},
      {"https://a\nb", false},
      {"ht tp://x", false},
      {"https://x\x7f", false},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    EXPECT_EQ(app->openURL(c.url), c.ok) << c.url;
    if (c.ok) expected.push_back(c.url);
  }
  EXPECT_EQ(app->openedURLs(), expected);
}

TEST_F(ApplicationTest, AccelerometerSamplesArriveOnTheRunLoop) {
  MotionManager motion;
  std::vector<AccelerometerData> samples;
  EXPECT_TRUE(motion.isAccelerometerAvailable());
  motion.setAccelerometerUpdateInterval(0.02);
  // An interval of zero is refused, and the earlier 0.02 stays.
  motion.setAccelerometerUpdateInterval(0);
  EXPECT_EQ(motion.accelerometerUpdateInterval(), 0.02);
  Headless::injectAcceleration(9, 9, 9);  // not started: dropped
  motion.startAccelerometerUpdates(RunLoop::current(),
                                   [&](const AccelerometerData& d) { samples.push_back(d); });
  EXPECT_TRUE(motion.isAccelerometerActive());
  Headless::injectAcceleration(0.1, 0.2, -1);
  EXPECT_TRUE(samples.empty()) << "delivered on the run loop, not inside the injection";
  Headless::step(1);
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0].x, 0.1);
  EXPECT_EQ(samples[0].y, 0.2);
  EXPECT_EQ(samples[0].z, -1);
  Headless::injectAcceleration(1, 1, 1);
  motion.stopAccelerometerUpdates();  // stopped before the queue ran: the sample is dropped
  {
    // A manager destroyed before the loop runs drops the sample queued for it, so the final step
    // delivers nothing and the count stays at one.
    MotionManager shortLived;
    shortLived.startAccelerometerUpdates(RunLoop::current(),
                                         [&](const AccelerometerData& d) { samples.push_back(d); });
    Headless::injectAcceleration(2, 2, 2);
  }
  Headless::step(1);
  EXPECT_EQ(samples.size(), 1u);
}

// The engine's way onto the screen: a view with a GL layer whose layout gives the renderbuffer storage and
// draws, and a display link that draws a frame every refresh.
class ClearView : public View {
 public:
  // The scale factor makes the layer's pixel size equal points times screen scale. The context is
  // made current before the names are generated so that they belong to it.
  explicit ClearView(Rect frame) : View(frame, std::make_unique<GLLayer>()) {
    setContentScaleFactor(Screen::main().scale());
    context = GLContext::create(GLContext::API::ES2);
    GLContext::setCurrent(context.get());
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colorBuffer);
  }
  ~ClearView() override {
    // Makes this context current so the deletes reach its objects, then leaves no context current.
    GLContext::setCurrent(context.get());
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colorBuffer);
    GLContext::setCurrent(nullptr);
  }
  void layoutSubviews() override {
    GLContext::setCurrent(context.get());
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
    // Storage follows the layer's current size, so a layout after a size change reallocates it;
    // sized records whether the call succeeded.
    sized = context->renderbufferStorageFromLayer(GL_RENDERBUFFER, static_cast<GLLayer*>(layer()));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
    draw();
  }
  void draw() {
    ++frames;
    glViewport(0, 0, layer()->pixelWidth(), layer()->pixelHeight());
    // Green rises by one 255th per frame, so the fourth frame clears to {0,4,255,255}, as the GL
    // test expects.
    glClearColor(0, frames / 255.0f, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    context->presentRenderbuffer(GL_RENDERBUFFER);
  }
  std::unique_ptr<GLContext> context;
  GLuint framebuffer = 0, colorBuffer = 0;
  bool sized = false;
  int frames = 0;
};

class GLDelegate : public ApplicationDelegate {
 public:
  std::unique_ptr<Window> window;
  std::unique_ptr<ViewController> controller;
  ClearView* view = nullptr;
  std::shared_ptr<DisplayLink> link;

  bool didFinishLaunching(Application&) override {
    window = std::make_unique<Window>(Screen::main().bounds());
    controller = std::make_unique<ViewController>();
    auto v = std::make_unique<ClearView>(window->bounds());
    view = v.get();
    controller->setView(std::move(v));
    window->setRootViewController(controller.get());
    window->makeKeyAndVisible();
    // The callback reaches the view through the delegate; willTerminate invalidates the link so
    // that no frame runs after shutdown.
    link = DisplayLink::create([this](DisplayLink&) {
      GLContext::setCurrent(view->context.get());
      view->draw();
    });
    link->addToRunLoop(RunLoop::current());
    return true;
  }
  void willTerminate(Application&) override { link->invalidate(); }
};
ApplicationDelegateRegistration<GLDelegate> registerGLDelegate("GLDelegate");

TEST(ApplicationGLTest, LayoutDrawsTheFirstFrameAndEveryRefreshPresentsOne) {
  Screen::main().setSize({40, 30});
  Screen::main().setScale(2);
  // Counting against the value before launch makes frames presented earlier in the process
  // irrelevant.
  unsigned long before = Headless::presentedFrames();
  ASSERT_TRUE(Application::launch("GLDelegate"));
  auto* delegate = static_cast<GLDelegate*>(Application::shared()->delegate());
  EXPECT_TRUE(delegate->view->sized);
  EXPECT_EQ(Headless::presentedFrames(), before + 1) << "the layout at launch draws at once";
  Headless::step(3);
  // Launch draws frame 1 and three steps draw three more. The 40x30 points at scale 2 give an
  // 80x60 capture.
  EXPECT_EQ(Headless::presentedFrames(), before + 4);
  Bitmap frame;
  ASSERT_TRUE(Headless::captureFrame(frame));
  EXPECT_EQ(frame.width(), 80);
  EXPECT_EQ(frame.height(), 60);
  EXPECT_EQ(frame.pixel(0, 0), (Bitmap::Pixel{0, 4, 255, 255}));
  EXPECT_EQ(frame.pixel(79, 59), (Bitmap::Pixel{0, 4, 255, 255}));
  Application::shutdown();
  // Shutdown destroys the presenting context and, through willTerminate, removes the display link
  // from the main loop.
  EXPECT_FALSE(Headless::captureFrame(frame)) << "the presenting context is gone";
  EXPECT_EQ(RunLoop::main().displayLinkCount(), 0u);
  Screen::main().reload();
}

}  // namespace
}  // namespace ioskit
