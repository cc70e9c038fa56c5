// The application shell end to end on the headless backend: the same start-up path as the game (the
// platform creates AppController by name), a small application of its own with a coloured layer.

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ioskit/Application.h"
#include "ioskit/Bitmap.h"
#include "ioskit/Device.h"
#include "ioskit/DisplayLink.h"
#include "ioskit/GLContext.h"
#include "ioskit/GLLayer.h"
#include "ioskit/Headless.h"
#include "ioskit/Keyboard.h"
#include "ioskit/RunLoop.h"
#include "ioskit/Screen.h"
#include "ioskit/foundation/NotificationCenter.h"
#include "ioskit/foundation/PlistValue.h"
#include "mirelo/foundation/Acceleration.h"
#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/Configuration.h"
#include "mirelo/foundation/EventCustom.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventListenerAcceleration.h"
#include "mirelo/foundation/EventListenerCustom.h"
#include "mirelo/foundation/EventListenerTouchAllAtOnce.h"
#include "mirelo/foundation/GeometryStrings.h"
#include "mirelo/foundation/TextInputDispatcher.h"
#include "mirelo/foundation/Touch.h"
#include "mirelo/platform/Application.h"
#include "mirelo/platform/Device.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/platform/Image.h"
#include "mirelo/platform/ios/AppController.h"
#include "mirelo/platform/ios/MRAccelerometerDispatcher.h"
#include "mirelo/platform/ios/MRDirectorCaller.h"
#include "mirelo/platform/ios/MREAGLView.h"
#include "mirelo/platform/ios/MRES2Renderer.h"
#include "mirelo/render/GLProgramCache.h"
#include "mirelo/render/GLProgramState.h"
#include "mirelo/render/GLStateCache.h"
#include "mirelo/render/Renderer.h"
#include "mirelo/render/Texture2D.h"
#include "mirelo/render/TextureAtlas.h"
#include "mirelo/render/TextureCache.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/LayerColor.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/scene/Sprite.h"
#include "mirelo/scene/SpriteFrame.h"
#include "mirelo/scene/SpriteFrameCache.h"
#include "tests/support/GLFixture.h"

namespace mirelo {
namespace {

// What the game's application delegate does at launch, with a plain coloured scene.
class ShellTestApp : public Application {
 public:
  bool applicationDidFinishLaunching() override {
    Director* director = Director::getInstance();
    GLView* view = director->getGLView();
    const Size frame = view->getFrameSize();
    view->setDesignResolutionSize(frame.width, frame.height, DesignFitPolicy::STRETCH);
    director->setAnimationInterval(1.0 / 60);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(ColorRGBA(200, 40, 90, 255)));
    director->runWithScene(scene);
    return true;
  }
  void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
  void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }
  void chooseGLContextAttributes() override { GLView::setGLContextAttributes({8, 8, 8, 8, 24, 8}); }
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ioskit::Screen::main().setSize({320, 200});
    ioskit::Screen::main().setScale(2);
    GLStateCache::invalidate();
    app_ = new ShellTestApp();
    AppController::registerClass();
    ASSERT_TRUE(ioskit::Application::launch(AppController::kClassName));
  }
  void TearDown() override {
    // Its frames hold textures of the director's cache: let them go while the GL is still there.
    SpriteFrameCache::destroyInstance();
    // Programs are built when first used, in the context of the test that first draws with them: they go
    // with that context, so that the next test builds its own.
    ProgramStateCache::destroyInstance();
    GLProgramCache::destroyInstance();
    Device::setAccelerometerEnabled(false);
    MRAccelerometerDispatcher::destroyInstance();
    MRDirectorCaller::destroy();
    GLView::resetTouchSlots();
    Director::destroyInstance();
    ioskit::Application::shutdown();
    delete app_;
    ioskit::Screen::main().reload();
    ioskit::Device::current().reload();  // a test may have changed the system version
  }

  static ioskit::DisplayLink* liveLink() {
    auto links = ioskit::RunLoop::main().displayLinks();
    return links.size() == 1 ? links.front().get() : nullptr;
  }

  ShellTestApp* app_ = nullptr;
};

TEST_F(ShellTest, LaunchDrawsTheSceneIntoTheWindowAtTheFramesSize) {
  Director* director = Director::getInstance();
  ASSERT_NE(director->getGLView(), nullptr);
  EXPECT_EQ(director->getGLView()->getFrameSize().width, 640.0f);
  EXPECT_EQ(director->getWinSize().height, 400.0f);
  ASSERT_NE(director->getRunningScene(), nullptr);  // the layout pass drew the first frame
  EXPECT_EQ(director->getDeltaTime(), 0.0f);

  ioskit::Headless::step(2);
  ioskit::Bitmap frame;
  ASSERT_TRUE(ioskit::Headless::captureFrame(frame));
  ASSERT_EQ(frame.width(), 640);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{320, 200}, std::pair{639, 399}}) {
    const ioskit::Bitmap::Pixel p = frame.pixel(x, y);
    EXPECT_NEAR(p[0], 200, 2);
    EXPECT_NEAR(p[1], 40, 2);
    EXPECT_NEAR(p[2], 90, 2);
  }
}

TEST_F(ShellTest, OneDisplayLinkAtEveryIntervalChange) {
  ioskit::DisplayLink* link = liveLink();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->frameInterval(), 1);
  Director::getInstance()->pause();
  ASSERT_NE(liveLink(), nullptr);
  EXPECT_EQ(liveLink()->frameInterval(), 15);
  Director::getInstance()->resume();
  ASSERT_NE(liveLink(), nullptr);
  EXPECT_EQ(liveLink()->frameInterval(), 1);
}

TEST_F(ShellTest, IntervalsBelowOneRefreshStillFireEveryRefresh) {
  const struct {
    double seconds;
    int interval;
  } cases[] = {{1.0 / 60, 1}, {0.25, 15}, {1.0 / 120, 1}, {0.0, 1}, {0.5, 30}};
  for (const auto& c : cases) {
    MRDirectorCaller::sharedDirectorCaller()->setAnimationInterval(c.seconds);
    EXPECT_EQ(MRDirectorCaller::sharedDirectorCaller()->getInterval(), c.interval) << c.seconds;
    ASSERT_NE(liveLink(), nullptr);
    EXPECT_EQ(liveLink()->frameInterval(), c.interval);
  }
}

TEST_F(ShellTest, BackgroundTicksDrawNothingAndForegroundStartsWithAZeroDelta) {
  Director* director = Director::getInstance();
  ioskit::Headless::step(3);
  ASSERT_TRUE(ioskit::Headless::enterBackground());
  const unsigned long presented = ioskit::Headless::presentedFrames();
  const uint32_t frames = director->getTotalFrames();
  auto* pooled = Scene::create();  // autoreleased: stays in the pool while nothing is drawn
  pooled->retain();
  ioskit::Headless::step(5);
  EXPECT_EQ(ioskit::Headless::presentedFrames(), presented);
  EXPECT_EQ(director->getTotalFrames(), frames);
  EXPECT_EQ(pooled->getReferenceCount(), 2u);

  ASSERT_TRUE(ioskit::Headless::enterForeground());
  ioskit::Headless::step(1);
  EXPECT_EQ(director->getTotalFrames(), frames + 1);
  EXPECT_EQ(director->getDeltaTime(), 0.0f);
  EXPECT_EQ(pooled->getReferenceCount(), 1u);
  pooled->release();
  ioskit::Headless::step(1);
  EXPECT_GT(director->getDeltaTime(), 0.0f);
}

TEST_F(ShellTest, ATapReachesListenersInDesignUnitsWithGLCoordinates) {
  std::vector<Vec2> began;
  std::vector<Vec2> inView;
  auto* listener = EventListenerTouchAllAtOnce::create();
  listener->setBeganCallback([&began, &inView](const std::vector<Touch*>& touches, Event*) {
    for (Touch* t : touches) {
      began.push_back(t->getLocation());
      inView.push_back(t->getLocationInView());
    }
  });
  listener->setFixedPriority(1);
  listener->setRegistered(true);
  listener->setPaused(false);
  Director::getInstance()->getEventDispatcher()->addListener(listener);

  ioskit::Headless::touch(ioskit::TouchPhase::Began, 1, {100.5, 20.25});  // points
  ioskit::Headless::touch(ioskit::TouchPhase::Ended, 1, {100.5, 20.25});
  ASSERT_EQ(began.size(), 1u);
  // Points to pixels (x2) in the view, then the director's conversion to GL (y up).
  EXPECT_EQ(inView[0].x, 201.0f);
  EXPECT_EQ(inView[0].y, 40.5f);
  const Vec2 expected = Director::getInstance()->convertToGL(Vec2(201.0f, 40.5f));
  EXPECT_EQ(began[0].x, expected.x);
  EXPECT_EQ(began[0].y, expected.y);
  EXPECT_NEAR(began[0].y, 400.0f - 40.5f, 1.0);
  EXPECT_EQ(GLView::getUsedTouchSlots(), 0u);
}

TEST_F(ShellTest, TheSurfaceIsSizedFromTheViewAndKeepsItsDepthBufferOnResize) {
  GLView* glView = Director::getInstance()->getGLView();
  auto* view = static_cast<MREAGLView*>(glView->getEAGLView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getWidth(), 640);
  EXPECT_EQ(view->getHeight(), 400);
  EXPECT_EQ(view->depthFormat(), static_cast<GLenum>(0x88F0));
  EXPECT_TRUE(view->isSurfaceReady());
  const GLuint depth = view->renderer()->depthBuffer();
  ASSERT_NE(depth, 0u);
  const ioskit::Rect frame = view->frame();
  view->setFrame({{0, 0}, {100, 50}});
  view->layoutIfNeeded();
  EXPECT_EQ(view->renderer()->depthBuffer(), depth);
  EXPECT_EQ(view->renderer()->backingWidth(), 200);
  EXPECT_EQ(view->surfaceSize().height, 100);
  view->setFrame(frame);
  view->layoutIfNeeded();
  // Points of the view to pixels of the surface.
  EXPECT_EQ(view->convertPointFromViewToSurface({100.5, 20.25}), (ioskit::Point{201, 40.5}));
  EXPECT_EQ(view->convertRectFromViewToSurface({{10, 20}, {30, 40}}), (ioskit::Rect{{20, 40}, {60, 80}}));
  EXPECT_EQ(MREAGLView::convertPixelFormat("EAGLColorFormat565"), static_cast<GLenum>(0x8D62));
  EXPECT_EQ(MREAGLView::convertPixelFormat("EAGLColorFormatRGBA8"), static_cast<GLenum>(0x8058));
}

TEST_F(ShellTest, TheShorterViewFormsTakeRGB565AndNoDepthUnlessGiven) {
  auto* main = static_cast<MREAGLView*>(Director::getInstance()->getGLView()->getEAGLView());
  const ioskit::Rect frame{{0, 0}, {16, 8}};
  const struct {
    std::unique_ptr<MREAGLView> view;
    const char* pixelFormat;
    GLenum depthFormat;
  } forms[] = {
      {MREAGLView::viewWithFrame(frame), ioskit::kColorFormatRGB565, 0},
      {MREAGLView::viewWithFrame(frame, ioskit::kColorFormatRGBA8), ioskit::kColorFormatRGBA8, 0},
      {MREAGLView::viewWithFrame(frame, ioskit::kColorFormatRGBA8, 0x88F0), ioskit::kColorFormatRGBA8,
       0x88F0},
  };
  for (const auto& form : forms) {
    ASSERT_NE(form.view, nullptr);
    EXPECT_EQ(form.view->pixelFormat(), form.pixelFormat);
    EXPECT_EQ(form.view->depthFormat(), form.depthFormat);
    EXPECT_FALSE(form.view->multiSampling());
    EXPECT_EQ(form.view->frame(), frame);
  }
  ioskit::GLContext::setCurrent(main->context());
}

TEST_F(ShellTest, AFailedResizeStillDrawsAndALayoutThatSucceedsShowsTheFramesAgain) {
  Director* director = Director::getInstance();
  auto* view = static_cast<MREAGLView*>(director->getGLView()->getEAGLView());
  ioskit::Headless::step(1);
  const ioskit::Rect frame = view->frame();
  const uint32_t frames = director->getTotalFrames();

  view->setFrame({{0, 0}, {0, 0}});  // no storage for an empty surface
  view->layoutIfNeeded();            // draws at once all the same
  EXPECT_FALSE(view->isSurfaceReady());
  EXPECT_EQ(director->getTotalFrames(), frames + 1);
  ioskit::Headless::step(3);  // and so does the display link: the game goes on
  EXPECT_EQ(director->getTotalFrames(), frames + 4);
  const unsigned long presented = ioskit::Headless::presentedFrames();

  view->setFrame(frame);
  view->layoutIfNeeded();
  EXPECT_TRUE(view->isSurfaceReady());
  ioskit::Headless::step(1);
  EXPECT_EQ(director->getTotalFrames(), frames + 6);
  EXPECT_GT(ioskit::Headless::presentedFrames(), presented);
  ioskit::Bitmap shown;
  ASSERT_TRUE(ioskit::Headless::captureFrame(shown));
  EXPECT_EQ(shown.width(), 640);
  EXPECT_NEAR(shown.pixel(320, 200)[0], 200, 2);
}

// A node that says when it is deleted.
class DeathWatch : public Node {
 public:
  static DeathWatch* create(bool* deleted) {
    auto* node = new DeathWatch();
    node->deleted_ = deleted;
    node->autorelease();
    return node;
  }
  ~DeathWatch() override { *deleted_ = true; }

 private:
  bool* deleted_ = nullptr;
};

TEST_F(ShellTest, EndPurgesTheDirectorAtTheNextTickAndTheLoopStops) {
  Director* director = Director::getInstance();
  auto* view = static_cast<MREAGLView*>(director->getGLView()->getEAGLView());
  ASSERT_NE(view->superview(), nullptr);
  bool sceneDeleted = false;
  director->getRunningScene()->addChild(DeathWatch::create(&sceneDeleted));
  ioskit::Headless::step(3);

  director->end();
  EXPECT_FALSE(sceneDeleted);  // nothing happens before the next tick
  ioskit::Headless::step(1);
  EXPECT_TRUE(sceneDeleted);
  EXPECT_EQ(liveLink(), nullptr);         // the display-link driver is gone
  EXPECT_EQ(view->superview(), nullptr);  // the OpenGL view left the window
  const unsigned long presented = ioskit::Headless::presentedFrames();
  ioskit::Headless::step(2);
  EXPECT_EQ(ioskit::Headless::presentedFrames(), presented);

  // The next use starts a new director from nothing.
  Director* fresh = Director::getInstance();
  EXPECT_EQ(fresh->getGLView(), nullptr);
  EXPECT_EQ(fresh->getRunningScene(), nullptr);
  EXPECT_NE(fresh->getTextureCache(), nullptr);
}

// A text-input client of the dispatcher, as a text field would be: what reaches it, in order.
class TypingClient : public TextInputDelegate {
 public:
  void insertText(const char* text, std::size_t length) override {
    log.push_back("insert " + std::string(text, length));
  }
  void deleteBackward() override { log.push_back("delete"); }
  void keyboardWillShow(const KeyboardNotificationInfo& info) override {
    log.push_back("willShow " + frames(info));
  }
  void keyboardDidShow(const KeyboardNotificationInfo& info) override {
    log.push_back("didShow " + frames(info));
  }
  void keyboardWillHide(const KeyboardNotificationInfo& info) override {
    log.push_back("willHide " + frames(info));
  }
  void keyboardDidHide(const KeyboardNotificationInfo& info) override {
    log.push_back("didHide " + frames(info));
  }
  std::vector<std::string> log;

 private:
  static std::string rect(const Rect& r) {
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g %gx%g", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
  }
  static std::string frames(const KeyboardNotificationInfo& info) {
    return rect(info.begin) + " -> " + rect(info.end) + " in " + std::to_string(info.duration).substr(0, 4);
  }
};

// A typing client that the dispatcher knows and that owns the keyboard, for one test. The dispatcher outlives
// the test: the client leaves it again however the test ends, an assertion that stops it midway included.
class TypingSession {
 public:
  TypingSession() {
    TextInputDispatcher* dispatcher = TextInputDispatcher::getInstance();
    dispatcher->addDelegate(&client);
    dispatcher->setKeyboardOwner(&client);
  }
  ~TypingSession() {
    TextInputDispatcher* dispatcher = TextInputDispatcher::getInstance();
    dispatcher->setKeyboardOwner(nullptr);
    dispatcher->removeDelegate(&client);
  }
  TypingSession(const TypingSession&) = delete;
  TypingSession& operator=(const TypingSession&) = delete;

  TypingClient client;
};

TEST_F(ShellTest, TypedTextReachesARegisteredTextInputClientThroughTheDispatcher) {
  TypingSession typing;
  GLView* glView = Director::getInstance()->getGLView();
  auto* view = static_cast<MREAGLView*>(glView->getEAGLView());

  ioskit::Headless::typeText("before");  // no keyboard yet: the keys reach nobody
  glView->setKeyboardVisible(true);
  EXPECT_TRUE(view->isFirstResponder());
  EXPECT_TRUE(view->isKeyboardShown());
  ioskit::Headless::typeText("h\xc3\xa9llo");
  ioskit::Headless::deleteBackward();
  ioskit::Headless::compose("ka");
  ioskit::Headless::compose("\xe3\x81\x8b");  // the input method turns it into a kana
  EXPECT_EQ(view->markedText(), std::optional<std::string>("\xe3\x81\x8b"));
  ioskit::Headless::commitComposition();
  EXPECT_FALSE(view->markedText());
  // The caret waits a line of small text above the keyboard: 200 - 162 - 12 points from the top.
  EXPECT_EQ(view->caretRectForPosition({}), (ioskit::Rect{{0, 26}, {320, 0}}));
  glView->setKeyboardVisible(false);
  EXPECT_FALSE(view->isKeyboardShown());
  ioskit::Headless::typeText("after");

  // The 162-point keyboard of a 320 x 200 screen at scale 2, in design units (640 x 400, origin bottom left).
  EXPECT_EQ(typing.client.log, (std::vector<std::string>{
                                   "willShow 0,-324 640x324 -> 0,0 640x324 in 0.25",
                                   "didShow 0,-324 640x324 -> 0,0 640x324 in 0.25",
                                   "insert h\xc3\xa9llo",
                                   "delete",
                                   "insert \xe3\x81\x8b",
                                   "willHide 0,0 640x324 -> 0,-324 640x324 in 0.25",
                                   "didHide 0,0 640x324 -> 0,-324 640x324 in 0.25",
                               }));
}

// Before system 8 the platform gave the keyboard in the screen's fixed coordinates, from 8 on in the
// interface's own: either way a text client hears the same rectangles, in every orientation the game's
// controller turns to.
TEST_F(ShellTest, TheKeyboardReachesTheDispatcherAlikeInEveryOrientationAndSystemVersion) {
  TypingSession typing;
  GLView* glView = Director::getInstance()->getGLView();
  auto* view = static_cast<MREAGLView*>(glView->getEAGLView());
  // Neither this nor the system versions below outlive the test: TearDown ends the application and reads
  // the device back from the environment.
  ioskit::Application* application = ioskit::Application::shared();
  application->setDeclaredOrientations(ioskit::kOrientationMaskAll);
  using ioskit::InterfaceOrientation;
  for (InterfaceOrientation orientation :
       {InterfaceOrientation::LandscapeLeft, InterfaceOrientation::Portrait,
        InterfaceOrientation::LandscapeRight}) {
    SCOPED_TRACE(static_cast<int>(orientation));
    ASSERT_TRUE(application->rotateTo(orientation));
    std::vector<std::string> heard[2];
    ioskit::Rect carets[2];
    for (int i = 0; i < 2; ++i) {
      ioskit::Device::current().setSystemVersion(i == 0 ? "8.0" : "7.1");
      typing.client.log.clear();
      glView->setKeyboardVisible(true);
      carets[i] = view->caretRectForPosition({});
      glView->setKeyboardVisible(false);
      heard[i] = typing.client.log;
    }
    EXPECT_EQ(heard[0], heard[1]);
    EXPECT_EQ(carets[0], carets[1]);
    // Up from below the view to its bottom edge, across its width.
    ASSERT_EQ(heard[1].size(), 4u);
    EXPECT_EQ(heard[1][1].rfind("didShow 0,-", 0), 0u) << heard[1][1];
    EXPECT_NE(heard[1][1].find(" -> 0,0 "), std::string::npos) << heard[1][1];
    EXPECT_EQ(carets[1].size.width, view->frame().size.width);
  }
}

// A keyboard that is neither at the interface's left edge nor across its width (a split or floating one):
// before system 8 its frame comes in the screen's fixed coordinates, turned as the interface is turned, and
// the view turns it back to where it stands in the interface.
TEST_F(ShellTest, AKeyboardFrameInFixedCoordinatesTurnsBackToWhereItStandsInTheInterface) {
  using ioskit::InterfaceOrientation;
  using ioskit::Keyboard;
  struct Row {
    InterfaceOrientation orientation;
    ioskit::Rect fixed;  // {{40, 60}, {200, 100}} of the 320 x 200 interface, in the 200 x 320 fixed space
  };
  const ioskit::Rect inInterface{{40, 60}, {200, 100}};
  const Row rows[] = {
      {InterfaceOrientation::LandscapeRight, {{40, 40}, {100, 200}}},  // the device's top edge on the left
      {InterfaceOrientation::LandscapeLeft, {{60, 80}, {100, 200}}},   // the device's top edge on the right
  };
  TypingSession typing;
  auto* view = static_cast<MREAGLView*>(Director::getInstance()->getGLView()->getEAGLView());
  // As in the test before: TearDown puts back the orientations and the system version.
  ioskit::Application* application = ioskit::Application::shared();
  application->setDeclaredOrientations(ioskit::kOrientationMaskAll);
  auto show = [&](const ioskit::Rect& r) {
    ioskit::PlistValue frame = ioskit::PlistValue::array(
        {ioskit::PlistValue::real(r.origin.x), ioskit::PlistValue::real(r.origin.y),
         ioskit::PlistValue::real(r.size.width), ioskit::PlistValue::real(r.size.height)});
    ioskit::PlistValue info = ioskit::PlistValue::dictionary();
    info.set(Keyboard::kFrameBeginUserInfoKey, frame);
    info.set(Keyboard::kFrameEndUserInfoKey, frame);
    typing.client.log.clear();
    ioskit::NotificationCenter::defaultCenter().post(Keyboard::kDidShowNotification, nullptr,
                                                     std::move(info));
    return std::make_pair(typing.client.log, view->caretRectForPosition({}));
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.orientation));
    ASSERT_TRUE(application->rotateTo(row.orientation));
    ioskit::Device::current().setSystemVersion("8.0");
    const auto fromEight = show(inInterface);
    ioskit::Device::current().setSystemVersion("7.1");
    const auto beforeEight = show(row.fixed);
    ASSERT_EQ(fromEight.first.size(), 1u);
    EXPECT_EQ(beforeEight.first, fromEight.first);
    EXPECT_EQ(beforeEight.second, fromEight.second);
  }
}

// What the director sets up once it has its view: the texture cache, with the GL's real limits behind the
// texture checks, and acceleration events on its dispatcher.
TEST_F(ShellTest, TheDirectorsTextureCacheMakesABundleImageIntoATextureOfItsSize) {
  Director* director = Director::getInstance();
  TextureCache* cache = director->getTextureCache();
  ASSERT_NE(cache, nullptr);
  // Zero until the GL was asked; every image would then be refused as too large.
  EXPECT_GT(Configuration::getInstance()->getMaxTextureSize(), 0);

  const std::string path = MIRELO_BUNDLE_DIR "/gold-small.png";
  Image image;
  ASSERT_TRUE(image.initWithImageFile(path));
  Texture2D* texture = cache->addImage(path);
  ASSERT_NE(texture, nullptr);
  EXPECT_NE(texture->getName(), 0u);
  EXPECT_EQ(texture->getPixelsWide(), image.getWidth());
  EXPECT_EQ(texture->getPixelsHigh(), image.getHeight());
  // The director's default format for PNG files, and its content scale (1) between pixels and points.
  EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA8888);
  EXPECT_EQ(texture->getContentSize().width, static_cast<float>(image.getWidth()));
  EXPECT_EQ(cache->addImage(path), texture);
  EXPECT_EQ(cache->addImage(MIRELO_BUNDLE_DIR "/no-such-image.png"), nullptr);

  // An atlas draws outside the render queue; its draw call still counts in the renderer's statistics.
  auto* atlas = new TextureAtlas();
  ASSERT_TRUE(atlas->initFromTexture(texture, 2));
  atlas->insertQuad(TexturedQuad(), 0);
  atlas->insertQuad(TexturedQuad(), 1);
  Renderer* renderer = director->getRenderer();
  const int64_t batches = renderer->getDrawnBatches();
  const int64_t vertices = renderer->getDrawnVertices();
  atlas->drawQuads();
  EXPECT_EQ(renderer->getDrawnBatches(), batches + 1);
  EXPECT_EQ(renderer->getDrawnVertices(), vertices + 12);
  atlas->release();
}

// The game's two sheets through the frame cache, their textures through the director's texture cache.
TEST_F(ShellTest, TheGamesSheetsLoadWithOneTexturePerSheetAndTheirFramesMakeSprites) {
  TextureCache* textures = Director::getInstance()->getTextureCache();
  ASSERT_NE(textures, nullptr);
  SpriteFrameCache* frames = SpriteFrameCache::getInstance();
  const struct {
    const char* sheet;
    const char* image;
  } sheets[] = {{"PVSpriteSheet.plist", "PVSpriteSheet.png"}, {"PVSpriteSheet2.plist", "PVSpriteSheet2.png"}};
  Texture2D* sheetTextures[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i) {
    const auto& c = sheets[i];
    const std::string sheetPath = std::string(MIRELO_BUNDLE_DIR "/") + c.sheet;
    frames->loadSheet(sheetPath);
    ASSERT_TRUE(frames->isSheetLoaded(sheetPath)) << c.sheet;
    const ValueMap plist = FileUtils::getInstance()->readPlistDictionary(sheetPath);
    ASSERT_EQ(plist.count("metadata"), 1u);
    const Size declared = sizeFromString(plist.at("metadata").asValueMap().at("size").asString());
    // The sheet's own image, decoded once at the size the sheet declares: asking the cache for it again
    // gives the frames' texture.
    Texture2D* texture = textures->addImage(std::string(MIRELO_BUNDLE_DIR "/") + c.image);
    ASSERT_NE(texture, nullptr) << c.image;
    EXPECT_GT(declared.width, 0);
    EXPECT_EQ(texture->getPixelsWide(), declared.width);
    EXPECT_EQ(texture->getPixelsHigh(), declared.height);
    sheetTextures[i] = texture;

    ASSERT_EQ(plist.count("frames"), 1u);
    const ValueMap& entries = plist.at("frames").asValueMap();
    ASSERT_FALSE(entries.empty());
    for (const auto& [name, entry] : entries) {
      SpriteFrame* frame = frames->getFrame(name);
      ASSERT_NE(frame, nullptr) << name;
      EXPECT_EQ(frame->getTexture(), texture) << name;
    }
  }
  EXPECT_NE(sheetTextures[0], sheetTextures[1]);
  // A second load of a loaded sheet changes nothing.
  frames->loadSheet(MIRELO_BUNDLE_DIR "/PVSpriteSheet.plist");
  EXPECT_EQ(frames->getFrame("miner-dig-0.png")->getTexture(), sheetTextures[0]);

  // What the running scene draws in a frame before the sprite joins it.
  Renderer* renderer = Director::getInstance()->getRenderer();
  ioskit::Headless::step(1);
  int64_t before = renderer->getDrawnVertices();
  ioskit::Headless::step(1);
  const int64_t withoutSprite = renderer->getDrawnVertices() - before;

  SpriteFrame* minerFrame = frames->getFrame("miner-dig-0.png");
  Sprite* miner = Sprite::createFromFrameName("miner-dig-0.png");
  ASSERT_NE(miner, nullptr);
  EXPECT_EQ(miner->getTexture(), sheetTextures[0]);
  EXPECT_EQ(miner->getContentSize().width, minerFrame->getOriginalSize().width);
  EXPECT_EQ(miner->getContentSize().height, minerFrame->getOriginalSize().height);
  EXPECT_GT(miner->getContentSize().width, 0.0f);
  EXPECT_EQ(Sprite::createFromFrameName("no-such-frame.png"), nullptr);

  // Drawn in the running scene: one quad (six indices) more than before.
  miner->setPosition(320, 200);
  Director::getInstance()->getRunningScene()->addChild(miner);
  before = renderer->getDrawnVertices();
  ioskit::Headless::step(1);
  EXPECT_EQ(renderer->getDrawnVertices() - before, withoutSprite + 6);
}

// What the window or the capture shows must be the engine's frame exactly: no flip, offset, filtering or
// format change on the way. The frame is read from the engine's framebuffer once the director has drawn it,
// before the present, and compared with the presented frame.
TEST_F(ShellTest, ThePresentedFrameIsExactlyWhatTheEngineDrew) {
  // Four distinct texels in a row, drawn large and off-centre, so that a mirrored or shifted frame differs.
  const uint8_t texels[] = {255, 0, 0, 255, 0,   255, 0,   255, 0,  0,  255, 255, 255, 255, 0,   255,
                            0,   0, 0, 255, 255, 255, 255, 255, 90, 90, 90,  255, 20,  200, 120, 255};
  auto* texture = new Texture2D();
  ASSERT_TRUE(texture->initFromData(texels, sizeof texels, PixelFormat::RGBA8888, 4, 2, Size(4, 2)));
  Sprite* sprite = Sprite::createFromTexture(texture);
  texture->release();
  ASSERT_NE(sprite, nullptr);
  sprite->setScale(37.0f);
  sprite->setRotation(20.0f);
  sprite->setPosition(Vec2(230, 140));
  Director* director = Director::getInstance();
  director->getRunningScene()->addChild(sprite);

  ioskit::Bitmap drawn;
  auto* listener =
      director->getEventDispatcher()->addCustomListener("director_after_draw", [&](EventCustom*) {
        ioskit::Bitmap frame(640, 400);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, 640, 400, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        frame.flipVertically();
        drawn = std::move(frame);
      });
  ioskit::Headless::step(1);
  director->getEventDispatcher()->removeListener(listener);
  ASSERT_FALSE(drawn.empty());

  // Headless there is no window to draw into: the frame goes through the copy that keeps it for capture.
  auto* view = static_cast<MREAGLView*>(director->getGLView()->getEAGLView());
  EXPECT_FALSE(view->renderer()->drawsIntoWindow());
  ioskit::Bitmap presented;
  ASSERT_TRUE(ioskit::Headless::captureFrame(presented));
  EXPECT_TRUE(test::bitmapsNear(presented, drawn, 0, "ShellTest.presented"));
  // The sprite is there (top-left origin): not the layer's colour at its centre, the layer's in a corner.
  EXPECT_NE(presented.pixel(230, 400 - 140), drawn.pixel(5, 5));
  EXPECT_NEAR(presented.pixel(5, 5)[0], 200, 2);
}

TEST_F(ShellTest, ASpriteWithoutATextureSharesTheCachedTwoByTwoWhiteTexture) {
  Sprite* plain = Sprite::create();
  ASSERT_NE(plain, nullptr);
  Texture2D* white = plain->getTexture();
  ASSERT_NE(white, nullptr);
  EXPECT_EQ(white->getPixelsWide(), 2);
  EXPECT_EQ(white->getPixelsHigh(), 2);
  EXPECT_EQ(Director::getInstance()->getTextureCache()->getTexture(Sprite::WHITE_TEXTURE_KEY), white);
  EXPECT_EQ(Sprite::create()->getTexture(), white);  // made once, then shared
}

TEST_F(ShellTest, AccelerationReachesTheDirectorsListenersOnlyWhileSwitchedOn) {
  std::vector<Acceleration> received;
  auto* listener =
      EventListenerAcceleration::create([&received](Acceleration* a, Event*) { received.push_back(*a); });
  listener->setFixedPriority(1);
  listener->setRegistered(true);
  listener->setPaused(false);
  Director::getInstance()->getEventDispatcher()->addListener(listener);

  ioskit::Headless::injectAcceleration(0.1, 0.2, -1);
  ioskit::Headless::step(1);
  EXPECT_TRUE(received.empty());

  Device::setAccelerometerEnabled(true);
  ioskit::Headless::injectAcceleration(0.1, 0.2, -1);
  ioskit::Headless::step(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_DOUBLE_EQ(received[0].z, -1);
  // Turned to the interface's orientation: the same two values, whichever way round.
  EXPECT_NEAR(received[0].x * received[0].x + received[0].y * received[0].y, 0.05, 1e-12);
  const Acceleration& last = MRAccelerometerDispatcher::sharedAccelerometerDispather()->getAcceleration();
  EXPECT_DOUBLE_EQ(received[0].x, last.x);
}

}  // namespace
}  // namespace mirelo
