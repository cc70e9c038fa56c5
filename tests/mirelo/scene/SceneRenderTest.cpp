/*
 * Renders real scenes into the GL fixture's offscreen framebuffer and checks pixels, camera
 * matrices, child lists and touch dispatch. SetUp discards the director and program caches and
 * creates a new autorelease pool; TearDown frees the pool, then the director. Each test calls
 * useWindow first, which sizes the target, gives the director a surfaceless view and projection,
 * and binds the fixture's framebuffer. renderOnce enters a scene and draws one frame of it;
 * exitScene exits and cleans it up. clip maps window points through a view-projection matrix to
 * normalized device coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventTouch.h"
#include "mirelo/foundation/Touch.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/render/GLProgramCache.h"
#include "mirelo/render/GLProgramState.h"
#include "mirelo/render/Renderer.h"
#include "mirelo/scene/Camera.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/LayerColor.h"
#include "mirelo/scene/LayerGradient.h"
#include "mirelo/scene/Scene.h"
#include "tests/mirelo/scene/SceneTestSupport.h"
#include "tests/support/GLFixture.h"
#include "tests/support/SurfacelessGLView.h"

namespace mirelo {
namespace {

class SceneRenderTest : public test::GLFixture {
 protected:
  void SetUp() override {
    GLFixture::SetUp();
    // A director, programs or program states made by an earlier test without a GL context are
    // useless here: start from fresh ones.
    Director::destroyInstance();
    ProgramStateCache::destroyInstance();
    GLProgramCache::destroyInstance();
    // The pool lives on the heap so that a test can delete and replace it partway through, as the
    // child-removal test does.
    pool_ = new AutoreleasePool("scene render test");
  }
  void TearDown() override {
    // The pool goes first, so autoreleased objects are released before the director is destroyed.
    delete pool_;
    Director::destroyInstance();
    GLFixture::TearDown();
  }
  // A director whose window is w x h, with the given projection.
  Director* useWindow(int w, int h, Director::Projection projection) {
    // The render target is resized only when the requested size differs from the current one.
    if (w != width() || h != height()) resizeTarget(w, h);
    Director* director = Director::getInstance();
    director->setGLView(
        test::SurfacelessGLView::createStretched(static_cast<float>(w), static_cast<float>(h)));
    director->setProjection(projection);
    // Binding last ensures that clears and scene draws land in the framebuffer that regionNear and
    // pixelNear read.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer());
    return director;
  }
  void clearTo(float r, float g, float b) {
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Enters the scene and renders one frame of it.
  void renderOnce(Scene* scene) {
    Director* director = Director::getInstance();
    // A scene that is already running is not entered a second time.
    if (!scene->isRunning()) scene->onEnter();
    scene->render(director->getRenderer());
  }
  void exitScene(Scene* scene) {
    scene->onExit();
    scene->cleanup();
  }
  AutoreleasePool* pool_ = nullptr;
};

// Transforms (x, y, 0, 1) and divides by w. For the 2D projection of a 1136 × 640 window, (0, 0)
// gives (-1, -1) and (1136, 640) gives (1, 1).
Vec4 clip(const Mat4& m, float x, float y) {
  Vec4 p(x, y, 0, 1);
  m.transformVector(&p);
  return Vec4(p.x / p.w, p.y / p.w, p.z / p.w, 1);
}

// At creation the default camera is the scene's only child, but it is listed in getCameras only
// after onEnter and drops out again on exit.
TEST_F(SceneRenderTest, ANewSceneHasOnlyItsDefaultCameraAndRegistersItOnEntering) {
  useWindow(64, 64, Director::Projection::_3D);
  auto* scene = Scene::create();
  ASSERT_EQ(scene->getChildrenCount(), 1u);
  EXPECT_EQ(scene->getChildren().at(0), scene->getDefaultCamera());
  EXPECT_TRUE(scene->getCameras().empty());
  EXPECT_EQ(scene->getDefaultCamera()->getScene(), scene);  // found through its parent
  EXPECT_TRUE(scene->getContentSize().equals(Size(64, 64)));

  scene->onEnter();
  ASSERT_EQ(scene->getCameras().size(), 1u);
  EXPECT_EQ(scene->getCameras()[0], scene->getDefaultCamera());
  exitScene(scene);
  EXPECT_TRUE(scene->getCameras().empty());
}

TEST_F(SceneRenderTest, TheDefaultCameraFollowsTheProjection) {
  Director* director = useWindow(1136, 640, Director::Projection::_2D);
  auto* scene = Scene::create();
  const Mat4& vp = scene->getDefaultCamera()->getViewProjectionMatrix();
  const Vec4 lowerLeft = clip(vp, 0, 0);
  const Vec4 upperRight = clip(vp, 1136, 640);
  EXPECT_NEAR(lowerLeft.x, -1, 1e-5);
  EXPECT_NEAR(lowerLeft.y, -1, 1e-5);
  EXPECT_NEAR(upperRight.x, 1, 1e-5);
  EXPECT_NEAR(upperRight.y, 1, 1e-5);

  // A projection change reaches the existing scene's camera.
  director->setProjection(Director::Projection::_3D);
  // The 3D eye sits over the window centre: 1136 / 2 = 568 and 640 / 2 = 320, at a height of 640 /
  // 1.1566 ≈ 553.3.
  const Vec3 eye = scene->getDefaultCamera()->getPosition3D();
  EXPECT_FLOAT_EQ(eye.x, 568);
  EXPECT_FLOAT_EQ(eye.y, 320);
  EXPECT_NEAR(eye.z, 640 / 1.1566f, 1e-2);
  const Mat4& vp3 = scene->getDefaultCamera()->getViewProjectionMatrix();
  // The eye distance h / 1.1566 is a rounded h / (2 tan 30 degrees): the window's edges land within 0.2%.
  EXPECT_NEAR(clip(vp3, 0, 0).x, -1, 2e-3);
  EXPECT_NEAR(clip(vp3, 1136, 640).y, 1, 2e-3);
  EXPECT_NEAR(clip(vp3, 568, 320).x, 0, 1e-4);  // it looks straight down at the centre
}

// A camera whose frustum-dirty flag a test can lower, to see what raises it again.
class FrustumProbeCamera : public Camera {
 public:
  // initDefault runs before autorelease and sets the camera up from the director's current
  // projection.
  static FrustumProbeCamera* create() {
    auto* camera = new FrustumProbeCamera();
    camera->initDefault();
    camera->autorelease();
    return camera;
  }
  // frustumDirty_ is Camera's own protected flag; this subclass exists only to reach it.
  void lowerFrustumDirty() { frustumDirty_ = false; }
};

TEST_F(SceneRenderTest, TheFrustumIsMarkedDirtyByEachProjectionAndEachChangeOfView) {
  Director* director = useWindow(1136, 640, Director::Projection::_3D);
  auto* camera = FrustumProbeCamera::create();
  // Before any frustum is computed, each plane holds the normal (0, 0, 1) and distance 0.
  EXPECT_TRUE(camera->isFrustumDirty());
  EXPECT_TRUE(camera->getFrustum().clipZ);
  for (const Plane& plane : camera->getFrustum().planes) {
    EXPECT_EQ(plane.normal.x, 0);
    EXPECT_EQ(plane.normal.y, 0);
    EXPECT_EQ(plane.normal.z, 1);
    EXPECT_EQ(plane.distance, 0);
  }

  // The first call builds the view. After the flag is lowered, an unchanged view leaves it low,
  // and a moved camera raises it again on the next getViewMatrix call.
  camera->getViewMatrix();
  camera->lowerFrustumDirty();
  camera->getViewMatrix();
  EXPECT_FALSE(camera->isFrustumDirty());  // the same view
  camera->setPosition3D(Vec3(100, 0, 500));
  camera->getViewMatrix();
  EXPECT_TRUE(camera->isFrustumDirty());

  const struct {
    Director::Projection projection;
    bool dirty;
  } cases[] = {{Director::Projection::_2D, true},
               {Director::Projection::_3D, true},
               {Director::Projection::CUSTOM, false}};
  // Re-initialising under the 2D or 3D projection marks the frustum dirty; under CUSTOM it does
  // not.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.projection));
    director->setProjection(c.projection);
    camera->lowerFrustumDirty();
    camera->initDefault();
    EXPECT_EQ(camera->isFrustumDirty(), c.dirty);
  }
}

TEST_F(SceneRenderTest, RemovingAllChildrenKeepsTheCameraOnlyWhenAsked) {
  Director* director = useWindow(64, 64, Director::Projection::_2D);
  auto* scene = Scene::create();
  // The extra reference keeps the scene alive after the pool that held its autorelease reference
  // is deleted below.
  scene->retain();
  scene->addChild(LayerColor::create(ColorRGBA(255, 0, 0, 255)));
  // A plain removeAllChildren removes the layer but keeps the default camera as the scene's only
  // child.
  scene->removeAllChildren();
  ASSERT_EQ(scene->getChildrenCount(), 1u);
  EXPECT_EQ(scene->getChildren().at(0), scene->getDefaultCamera());

  // Removing with cleanup takes the default camera out of the child list too.
  scene->removeAllChildrenWithCleanup(true);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
  delete pool_;  // the camera's autorelease reference goes: only the scene holds it now
  pool_ = new AutoreleasePool("scene render test");
  // A projection change after the camera left the child list must reach a live camera.
  director->setProjection(Director::Projection::_3D);
  // The camera is centred on the 64-wide window: 64 / 2 = 32.
  EXPECT_FLOAT_EQ(scene->getDefaultCamera()->getPosition3D().x, 32);
  // This drops the reference taken above, the last one the test holds on the scene.
  scene->release();
  // The destroyed scene's listener went with it: a later change reaches nothing freed.
  director->setProjection(Director::Projection::_2D);
}

TEST_F(SceneRenderTest, HalfBlackOverWhiteIsGrey) {
  useWindow(64, 64, Director::Projection::_2D);
  clearTo(1, 1, 1);
  auto* scene = Scene::create();
  // An alpha of 128 out of 255 gives the 0.502 weight used below.
  scene->addChild(LayerColor::create(ColorRGBA(0, 0, 0, 128)));
  renderOnce(scene);
  // 0 * 0.502 + 255 * 0.498 = 127; alpha: 0.502 * 0.502 + 1 * 0.498 = 0.75
  EXPECT_TRUE(regionNear(0, 0, 64, 64, {127, 127, 127, 191}));
  exitScene(scene);
}

TEST_F(SceneRenderTest, GradientCornersTakeTheStartAndEndColours) {
  useWindow(64, 64, Director::Projection::_2D);
  clearTo(0, 0, 0);
  auto* scene = Scene::create();
  // Down the screen: the bottom edge takes the start colour, the top edge the end colour.
  scene->addChild(LayerGradient::create(ColorRGBA(255, 0, 0, 255), ColorRGBA(0, 0, 255, 255)));
  renderOnce(scene);
  EXPECT_TRUE(pixelNear(0, 0, {255, 0, 0, 255}, 3));
  EXPECT_TRUE(pixelNear(63, 0, {255, 0, 0, 255}, 3));
  EXPECT_TRUE(pixelNear(0, 63, {0, 0, 255, 255}, 3));
  EXPECT_TRUE(pixelNear(63, 63, {0, 0, 255, 255}, 3));
  // Row 32 lies near the middle of the 64 rows, so red and blue each come out near half.
  EXPECT_TRUE(pixelNear(20, 32, {127, 0, 128, 255}, 3));
  exitScene(scene);
}

// A position applied twice would put the square at (32, 16), where the right-hand black check
// would see red.
TEST_F(SceneRenderTest, AMovedSceneIsDrawnMovedOnce) {
  useWindow(64, 64, Director::Projection::_3D);
  clearTo(0, 0, 0);
  auto* scene = Scene::create();
  auto* layer = LayerColor::create(ColorRGBA(255, 0, 0, 255));
  layer->setContentSize(Size(16, 16));
  scene->addChild(layer);
  scene->setPosition(16, 8);
  renderOnce(scene);
  // The 16 × 16 layer at (16, 8) covers x 16–31 and y 8–23; every check keeps a one-pixel margin
  // from its edges.
  EXPECT_TRUE(regionNear(17, 9, 14, 14, {255, 0, 0, 255}));
  EXPECT_TRUE(regionNear(0, 0, 15, 64, {0, 0, 0, 255}));
  EXPECT_TRUE(regionNear(33, 0, 31, 64, {0, 0, 0, 255}));
  exitScene(scene);
}

TEST_F(SceneRenderTest, CamerasDrawOnlyMatchingMasksAndAnInvisibleCameraDrawsNothing) {
  useWindow(64, 64, Director::Projection::_2D);
  clearTo(0, 0, 0);
  auto* scene = Scene::create();
  auto* seen = LayerColor::create(ColorRGBA(0, 255, 0, 255));
  seen->setContentSize(Size(32, 64));
  auto* unseen = LayerColor::create(ColorRGBA(255, 0, 0, 255));
  unseen->setContentSize(Size(32, 64));
  unseen->setPosition(32, 0);
  // The default camera's flag does not match mask 2, so the right-hand half stays at the clear
  // colour.
  unseen->setCameraMask(2);
  scene->addChild(seen);
  scene->addChild(unseen);
  renderOnce(scene);
  EXPECT_TRUE(regionNear(0, 0, 32, 64, {0, 255, 0, 255}));
  EXPECT_TRUE(regionNear(32, 0, 32, 64, {0, 0, 0, 255}));

  clearTo(0, 0, 0);
  scene->getDefaultCamera()->setVisible(false);
  scene->render(Director::getInstance()->getRenderer());
  EXPECT_TRUE(regionNear(0, 0, 64, 64, {0, 0, 0, 255}));
  // Rendering leaves no visiting camera behind, even when the only camera was skipped.
  EXPECT_EQ(Node::getVisitingCamera(), nullptr);
  exitScene(scene);
}

// A layer that records which of its touch handlers ran.
class TouchLayer : public Layer {
 public:
  static TouchLayer* create(const std::string& name, std::vector<std::string>* log) {
    auto* layer = new TouchLayer();
    layer->init();
    layer->setName(name);
    layer->log_ = log;
    layer->autorelease();
    return layer;
  }
  // When claims is false the touch is declined without calling Layer's handler, so the dispatcher
  // offers it to the next listener.
  bool onTouchBegan(Touch* touch, Event* event) override {
    log_->push_back(getName() + ":began");
    return claims ? Layer::onTouchBegan(touch, event) : false;
  }
  void onTouchEnded(Touch*, Event*) override { log_->push_back(getName() + ":ended"); }
  void onTouchesBegan(const std::vector<Touch*>& touches, Event*) override {
    log_->push_back(getName() + ":touchesBegan" + std::to_string(touches.size()));
  }
  bool claims = true;

 private:
  std::vector<std::string>* log_ = nullptr;
};

void sendTouch(EventTouch::Phase phase, Touch* touch) {
  EventTouch event;
  event.setEventCode(phase);
  event.setTouches({touch});
  Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

// front has z 1 and is drawn last, so it is offered a one-by-one touch first; back (z 0) receives
// it only when front declines.
TEST_F(SceneRenderTest, LayerTouchHooksGetTouchesInDrawingOrder) {
  std::vector<std::string> log;
  Director* director = useWindow(64, 64, Director::Projection::_2D);
  auto* scene = Scene::create();
  auto* back = TouchLayer::create("back", &log);
  auto* front = TouchLayer::create("front", &log);
  scene->addChild(back, 0);
  scene->addChild(front, 1);
  for (TouchLayer* layer : {back, front}) {
    layer->setTouchMode(Layer::ONE_BY_ONE);
    layer->setTouchEnabled(true);
  }
  // Listeners are checked only after a frame has been drawn and the running scene confirmed.
  director->runWithScene(scene);
  director->drawScene();
  ASSERT_EQ(director->getRunningScene(), scene);

  // The test owns this touch and releases it at the end.
  auto* touch = new Touch();
  // Touch id 0 at (10, 10), a point the tests expect both layers to be offered.
  touch->setTouchInfo(0, 10, 10);
  // The front layer claims and swallows: the back one never sees the touch.
  sendTouch(EventTouch::Phase::Began, touch);
  sendTouch(EventTouch::Phase::Ended, touch);
  EXPECT_EQ(log, (std::vector<std::string>{"front:began", "front:ended"}));

  // An unclaimed touch goes on to the layer behind.
  log.clear();
  front->claims = false;
  sendTouch(EventTouch::Phase::Began, touch);
  EXPECT_EQ(log, (std::vector<std::string>{"front:began", "back:began"}));
  sendTouch(EventTouch::Phase::Ended, touch);

  // Moving the front layer behind reorders its listener once a frame has sorted the children.
  log.clear();
  front->claims = true;
  front->setLocalZOrder(-1);
  // The z change affects listener order only after drawScene has sorted the children.
  director->drawScene();
  sendTouch(EventTouch::Phase::Began, touch);
  EXPECT_EQ(log, (std::vector<std::string>{"back:began"}));
  sendTouch(EventTouch::Phase::Ended, touch);

  // All at once: the layer's touches handlers.
  log.clear();
  back->setTouchEnabled(false);
  // In ALL_AT_ONCE mode the touches handler runs once with the whole event, here a single touch.
  front->setTouchMode(Layer::ALL_AT_ONCE);
  sendTouch(EventTouch::Phase::Began, touch);
  EXPECT_EQ(log, (std::vector<std::string>{"front:touchesBegan1"}));
  sendTouch(EventTouch::Phase::Ended, touch);

  // A layer that stops running stops receiving.
  log.clear();
  // Removing front takes it out of the running scene, and its listener stops getting touches.
  scene->removeChild(front);
  sendTouch(EventTouch::Phase::Began, touch);
  EXPECT_TRUE(log.empty());
  touch->release();
}

}  // namespace
}  // namespace mirelo
