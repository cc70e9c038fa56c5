// The director's frame: delta time, pause, scene switching, the projection and teardown order. GL calls go
// to the recording table; the clock is the virtual one.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ioskit/Clock.h"
#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/EventCustom.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventListenerCustom.h"
#include "mirelo/foundation/Scheduler.h"
#include "mirelo/platform/FileUtils.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/render/RenderHooks.h"
#include "mirelo/render/Renderer.h"
#include "mirelo/render/TextureCache.h"
#include "mirelo/scene/Camera.h"
#include "mirelo/scene/Director.h"
#include "mirelo/scene/MoveBy.h"
#include "mirelo/scene/PhysicsWorld.h"
#include "mirelo/scene/Scene.h"
#include "mirelo/scene/SpriteFrameCache.h"
#include "mirelo/scene/TransitionScene.h"
#include "tests/mirelo/scene/SceneTestSupport.h"
#include "tests/support/RecordingGL.h"
#include "tests/support/RecordingScriptEngine.h"
#include "tests/support/ScopedVirtualClock.h"
#include "tests/support/SurfacelessGLView.h"

namespace mirelo {
namespace {

using CallLog = std::vector<std::string>;

// A scene (or a transition scene) that records its life-cycle calls and its deletion.
template <class Base>
class RecordingSceneOf : public Base {
 public:
  // The scene comes back with only the current autorelease pool holding it, so a caller must
  // retain it or hand it to the director before that pool is cleared.
  static RecordingSceneOf* create(const std::string& name, CallLog* log) {
    auto* scene = new RecordingSceneOf(name, log);
    scene->init();
    scene->autorelease();
    return scene;
  }
  // Each hook logs before it calls the base class, so the log follows the order in which the
  // director calls the scene and not what the base class does next.
  void onEnter() override {
    log_->push_back(name_ + ":enter");
    Base::onEnter();
  }
  void onEnterTransitionFinished() override {
    log_->push_back(name_ + ":enterFinished");
    Base::onEnterTransitionFinished();
  }
  void onExitTransitionStart() override {
    log_->push_back(name_ + ":exitStart");
    Base::onExitTransitionStart();
  }
  void onExit() override {
    log_->push_back(name_ + ":exit");
    Base::onExit();
  }
  void cleanup() override {
    log_->push_back(name_ + ":cleanup");
    Base::cleanup();
  }
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
    log_->push_back(name_ + ":visit");
    Base::visit(renderer, parentTransform, parentFlags);
  }
  ~RecordingSceneOf() override {
    // Deleted while the director still has its renderer.
    Director* director = Director::getInstance();
    // SceneSwitching checks that no logged line carries the "without renderer" tag, which is how
    // it shows that teardown let the scenes go before the renderer.
    log_->push_back(name_ + (director->getRenderer() ? ":deleted" : ":deleted without renderer"));
  }

 private:
  // The constructor is private, so `create` is the only way to make one, and `init` and
  // `autorelease` always run.
  RecordingSceneOf(std::string name, CallLog* log) : name_(std::move(name)), log_(log) {}
  std::string name_;
  CallLog* log_;
};

using RecordingScene = RecordingSceneOf<Scene>;
// Stands for a transition: it makes none of the exchange's calls, so the log shows only the director's.
using RecordingTransitionScene = RecordingSceneOf<TransitionScene>;

// Each test starts from the director singleton, and TearDown destroys it, so the next
// `getInstance` builds a fresh director with no scenes, schedules or view.
class DirectorTest : public ::testing::Test {
 protected:
  void SetUp() override { director_ = Director::getInstance(); }
  void TearDown() override {
    // The director is destroyed before the pool is cleared, so objects the test autoreleased are
    // released only after the director has dropped its own references.
    Director::destroyInstance();
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
  }

  // One frame as the display link runs it.
  void frame(double seconds = 1.0 / 60) {
    // Moving the virtual clock before `mainLoop` makes the director read exactly `seconds` as the
    // time since the last frame.
    ioskit::Clock::advance(seconds);
    director_->mainLoop();
  }

  // Members are built in declaration order, so the virtual clock exists before the recording GL
  // table and outlives it.
  support::ScopedVirtualClock clock_;
  test::RecordingGL recording_;
  Director* director_ = nullptr;
  // Scenes made in a test keep a pointer to this log, and TearDown deletes them before the
  // fixture's members are destroyed.
  CallLog log_;
};

// Trace: the 0.5 s frame right after `startAnimation` gives 0, then 0.25 and 5.0 come through as
// they are, and after a resume the 3.0 s frame again gives 0.
TEST_F(DirectorTest, DeltaTimeIsZeroAfterAStartOrResumeAndOtherwiseUnclamped) {
  director_->startAnimation();
  frame(0.5);
  EXPECT_EQ(director_->getDeltaTime(), 0.0f);  // first frame after the start
  frame(0.25);
  EXPECT_NEAR(director_->getDeltaTime(), 0.25f, 1e-4);
  frame(5.0);
  EXPECT_NEAR(director_->getDeltaTime(), 5.0f, 1e-4);  // a stall is not clamped

  director_->pause();
  frame(0.25);
  director_->resume();
  frame(3.0);
  EXPECT_EQ(director_->getDeltaTime(), 0.0f);  // the paused time never reaches the game
  frame(0.5);
  EXPECT_NEAR(director_->getDeltaTime(), 0.5f, 1e-4);
}

// The second `pause` must not overwrite the interval saved by the first one, or `resume` would
// restore 0.25 instead of 1/60.
TEST_F(DirectorTest, PauseKeepsTheFirstSavedIntervalAndStopsTheSchedulerButNotDrawing) {
  int updates = 0;
  int afterUpdate = 0;
  int afterDraw = 0;
  director_->getScheduler()->schedulePerFrame([&updates](float) { ++updates; }, this, 0, false);
  // Custom listeners fire only while the dispatcher is enabled.
  director_->getEventDispatcher()->setEnabled(true);
  director_->getEventDispatcher()->addCustomListener(Director::EVENT_AFTER_UPDATE,
                                                     [&](EventCustom*) { ++afterUpdate; });
  director_->getEventDispatcher()->addCustomListener(Director::EVENT_AFTER_DRAW,
                                                     [&](EventCustom*) { ++afterDraw; });
  director_->startAnimation();

  director_->pause();
  director_->pause();
  EXPECT_DOUBLE_EQ(director_->getAnimationInterval(), 0.25);
  frame();
  frame();
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(afterUpdate, 0);
  // Two frames while paused give two draws but no update, because only the scheduler stops.
  EXPECT_EQ(afterDraw, 2);

  director_->resume();
  EXPECT_DOUBLE_EQ(director_->getAnimationInterval(), 1.0 / 60);
  frame();
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(afterUpdate, 1);
  director_->getScheduler()->unscheduleUpdate(this);
}

// A stopped loop leaves the frame count unchanged and the pool untouched, so `kept` keeps both its
// references until the first frame after the restart clears the pool.
TEST_F(DirectorTest, WhileStoppedTheLoopNeitherDrawsNorClearsThePool) {
  director_->startAnimation();
  director_->stopAnimation();
  auto* kept = RecordingScene::create("pooled", &log_);
  kept->retain();  // our reference plus the pool's
  const uint32_t frames = director_->getTotalFrames();
  frame();
  EXPECT_EQ(director_->getTotalFrames(), frames);
  EXPECT_EQ(kept->getReferenceCount(), 2u);
  director_->startAnimation();
  frame();
  EXPECT_EQ(director_->getTotalFrames(), frames + 1);
  EXPECT_EQ(kept->getReferenceCount(), 1u);
  kept->release();
}

// Each case gives steps to replay, the exact log they must produce and the size of the scene stack
// once they have run.
struct SwitchCase {
  const char* name;
  // Steps: "run X", "replace X", "replace same X" (the scene made by the step before), "frame",
  // "replace-in-update X" (asked from a per-frame update), "run-transition X", "replace-transition X" (the
  // same with a transition scene).
  std::vector<std::string> steps;
  CallLog expected;
  size_t stackSize;
};

// The "run A", "replace B" case expects a stack of 2, because the replace acts as a push when no
// scene runs yet.
TEST_F(DirectorTest, SceneSwitching) {
  const SwitchCase cases[] = {
      {"run: the scene enters at the next frame, before it is drawn",
       {"run A", "frame"},
       {"A:enter", "A:enterFinished", "A:visit"},
       1},
      {"replace: the old scene exits, is cleaned up and deleted, then the new one enters",
       {"run A", "frame", "replace B", "frame"},
       {"A:enter", "A:enterFinished", "A:visit", "A:exitStart", "A:exit", "A:cleanup", "A:deleted", "B:enter",
        "B:enterFinished", "B:visit"},
       1},
      {"replace before anything runs acts as run",
       {"replace A", "frame"},
       {"A:enter", "A:enterFinished", "A:visit"},
       1},
      {"replace with the pending scene again does nothing",
       {"run A", "frame", "replace B", "replace same B", "frame"},
       {"A:enter", "A:enterFinished", "A:visit", "A:exitStart", "A:exit", "A:cleanup", "A:deleted", "B:enter",
        "B:enterFinished", "B:visit"},
       1},
      {"a second replace while one is pending cleans up and drops the pending one",
       {"run A", "frame", "replace B", "replace C", "frame"},
       {"A:enter", "A:enterFinished", "A:visit", "B:cleanup", "B:deleted", "A:exitStart", "A:exit",
        "A:cleanup", "A:deleted", "C:enter", "C:enterFinished", "C:visit"},
       1},
      {"replace while a first scene is pending and none runs acts as run: the newest runs",
       {"run A", "replace B", "frame"},
       {"B:enter", "B:enterFinished", "B:visit"},
       2},
      {"replace before anything runs, twice with the same scene, stacks it once",
       {"replace A", "replace same A", "frame"},
       {"A:enter", "A:enterFinished", "A:visit"},
       1},
      {"a change asked for during the update takes effect in the same frame",
       {"run A", "frame", "replace-in-update B", "frame"},
       {"A:enter", "A:enterFinished", "A:visit", "A:exitStart", "A:exit", "A:cleanup", "A:deleted", "B:enter",
        "B:enterFinished", "B:visit"},
       1},
      {"a transition coming in: the director makes no exit calls on the old scene, only lets it go",
       {"run A", "frame", "replace-transition T", "frame"},
       {"A:enter", "A:enterFinished", "A:visit", "A:deleted", "T:enter", "T:enterFinished", "T:visit"},
       1},
      {"a transition going: the director makes no enter calls on the new scene, which draws nothing yet",
       {"run-transition T", "frame", "replace B", "frame"},
       {"T:enter", "T:enterFinished", "T:visit", "T:exitStart", "T:exit", "T:cleanup", "T:deleted"},
       1},
      {"a transition replacing a transition: neither gets a call from the director",
       {"run-transition T", "frame", "replace-transition U", "frame"},
       {"T:enter", "T:enterFinished", "T:visit", "T:deleted"},
       1},
  };
  // Every case destroys the director at its end, so each case after the first gets a fresh
  // director from `getInstance`.
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.name);
    CallLog log;
    {
      // Each case has its own GL recording table, which lives until the case's scope ends, after
      // the director is destroyed.
      test::RecordingGL recording;
      Director* director = Director::getInstance();
      director->getEventDispatcher()->setEnabled(true);
      AutoreleasePool* pool = AutoreleasePoolStack::getInstance()->getCurrentPool();
      for (const std::string& step : c.steps) {
        // The argument is the text after the first space. For "frame", which has no space, `npos +
        // 1` wraps to 0, so `arg` is the whole step and is not used.
        const std::string arg = step.substr(step.find(' ') + 1);
        // `rfind(prefix, 0) == 0` tests for a prefix. "replace same " must be tested before
        // "replace ", which would match it too, while the hyphenated steps never match "run " or
        // "replace ".
        if (step.rfind("replace same ", 0) == 0) {
          // This passes the scene left pending by the step before, so the director sees the same
          // pointer again.
          director->replaceScene(director->getNextScene());
        } else if (step.rfind("run-transition ", 0) == 0) {
          director->runWithScene(RecordingTransitionScene::create(arg, &log));
        } else if (step.rfind("replace-transition ", 0) == 0) {
          director->replaceScene(RecordingTransitionScene::create(arg, &log));
        } else if (step.rfind("run ", 0) == 0) {
          director->runWithScene(RecordingScene::create(arg, &log));
        } else if (step.rfind("replace ", 0) == 0) {
          director->replaceScene(RecordingScene::create(arg, &log));
        } else if (step.rfind("replace-in-update ", 0) == 0) {
          Scene* next = RecordingScene::create(arg, &log);
          // The extra reference keeps the scene alive through the pool clear of the next "frame"
          // step, which comes before the update hands it to the director.
          next->retain();
          director->getScheduler()->schedulePerFrame(
              [director, next, this](float) {
                director->replaceScene(next);
                next->release();
                // Unscheduling from inside the callback makes the change happen in one frame only.
                director->getScheduler()->unscheduleUpdate(this);
              },
              this, 0, false);
        } else {
          pool->clear();  // temporaries of the step are gone before the frame, as on the display link
          ioskit::Clock::advance(1.0 / 60);
          director->mainLoop();
        }
      }
      EXPECT_EQ(log, c.expected);
      EXPECT_EQ(director->getSceneStack().size(), c.stackSize);
      // The log is emptied so that only the calls made during teardown are checked below.
      log.clear();
      // The director goes first and the pool is cleared second, the same order the fixture's
      // TearDown uses.
      Director::destroyInstance();
      pool->clear();
      // Teardown releases the running scene while the renderer is still there.
      EXPECT_FALSE(log.empty());
      for (const std::string& line : log) EXPECT_EQ(line.find("without renderer"), std::string::npos) << line;
    }
    // `director_` is pointed at the fresh instance so TearDown does not work on a destroyed
    // director.
    director_ = Director::getInstance();
  }
}

// In 2D the y axis is flipped: (0, 0) maps to (0, 640) and (1136, 640) maps to (1136, 0).
TEST_F(DirectorTest, ConvertToGLFlipsYInBothProjections) {
  test::SurfacelessGLView* view = test::SurfacelessGLView::create(1136, 640);
  director_->setGLView(view);
  ASSERT_EQ(director_->getWinSize().width, 1136.0f);

  director_->setProjection(Director::Projection::_2D);
  Vec2 topLeft = director_->convertToGL(Vec2(0, 0));
  Vec2 bottomRight = director_->convertToGL(Vec2(1136, 640));
  EXPECT_NEAR(topLeft.x, 0, 1e-3);
  EXPECT_NEAR(topLeft.y, 640, 1e-3);
  EXPECT_NEAR(bottomRight.x, 1136, 1e-3);
  EXPECT_NEAR(bottomRight.y, 0, 1e-3);

  director_->setProjection(Director::Projection::_3D);
  // 640 / 1.1566 is about 553.4.
  EXPECT_NEAR(director_->getZEye(), 640 / 1.1566f, 1e-3);
  Vec2 centre = director_->convertToGL(Vec2(568, 320));
  Vec2 corner = director_->convertToGL(Vec2(0, 0));
  EXPECT_NEAR(centre.x, 568, 0.05);
  EXPECT_NEAR(centre.y, 320, 0.05);
  // The eye stands at height / 1.1566, a little nearer than a 60-degree view of the whole window
  // needs, so the window is seen 0.16% larger: corners land within a pixel.
  EXPECT_NEAR(corner.x, 0, 1.0);
  // The same 0.16% moves y from the centre by about 0.5 pixel (320 × 0.0016), and x by about 0.9
  // pixel (568 × 0.0016).
  EXPECT_NEAR(corner.y, 640, 1.0);
}

// The translation (3, 4, 5) loaded into the model-view stack is the marker that both checks read
// back.
TEST_F(DirectorTest, UnknownMatrixStackTypesAndUnbalancedPopsLeaveTheStacksUsable) {
  Mat4 moved;
  Mat4::createTranslation(3, 4, 5, &moved);
  director_->loadMatrix(MatrixStackType::MODELVIEW, moved);
  // The cast gives a value outside the named stack types, and every call below uses it.
  const auto unknown = static_cast<MatrixStackType>(7);
  director_->pushMatrix(unknown);
  director_->loadIdentityMatrix(unknown);
  director_->popMatrix(unknown);
  // Element 12 holds the x translation that was loaded before, so the unknown type did not disturb
  // the model-view top.
  EXPECT_EQ(director_->getMatrix(unknown).m[12], 3.0f);  // reads the model-view top
  director_->popMatrix(MatrixStackType::MODELVIEW);
  director_->popMatrix(MatrixStackType::MODELVIEW);
  // Two pops past the loaded matrix still leave a readable top that carries the y translation of
  // 4.
  EXPECT_EQ(director_->getMatrix(MatrixStackType::MODELVIEW).m[13], 4.0f);
}

// Each of the two frames clears once and swaps once, and each adds one to the total frame count.
TEST_F(DirectorTest, AFrameDrawsTheRunningSceneAndSwapsTheViewsBuffers) {
  test::SurfacelessGLView* view = test::SurfacelessGLView::create(64, 64);
  director_->setGLView(view);
  director_->runWithScene(RecordingScene::create("A", &log_));
  frame();
  frame();
  EXPECT_EQ(view->swaps, 2);
  EXPECT_EQ(director_->getTotalFrames(), 2u);
  EXPECT_EQ(recording_.count("glClear("), 2u);
}

TEST_F(DirectorTest, TheRunningScenesWorldStepsWithEachFramesDeltaWhileAutomaticSteppingIsOn) {
  Scene* scene = RecordingScene::create("A", &log_);
  auto* world = new PhysicsWorld();
  scene->setPhysicsWorld(world);
  director_->runWithScene(scene);
  // The world steps even on this zero-delta frame, so two frames give two steps but only 0 + 0.25
  // of elapsed time.
  frame(0.5);  // the first frame's delta is 0
  frame(0.25);
  EXPECT_EQ(world->getStepCount(), 2u);
  EXPECT_NEAR(world->getElapsedTime(), 0.25, 1e-4);

  // With automatic stepping off, the director's frame no longer steps the world.
  world->setAutoStep(false);
  frame(0.25);
  EXPECT_EQ(world->getStepCount(), 2u);
}

// The log has three entries after `end` and three more after the next frame, with no `exitStart`:
// the purge calls `onExit` and `cleanup` directly.
TEST_F(DirectorTest, EndPurgesAtTheNextFrameAndGivesItsViewUpOnce) {
  auto* view = test::SurfacelessGLView::create(64, 64);
  view->retain();
  director_->setGLView(view);
  director_->runWithScene(RecordingScene::create("A", &log_));
  frame();
  director_->end();
  EXPECT_EQ(log_.size(), 3u);  // the purge waits for the next tick
  frame();
  EXPECT_EQ(log_, (CallLog{"A:enter", "A:enterFinished", "A:visit", "A:exit", "A:cleanup", "A:deleted"}));
  // The director gave its reference to the view up once, and only once.
  EXPECT_EQ(view->getReferenceCount(), 1u);  // only ours is left
  view->release();
  director_ = Director::getInstance();
  // After the purge, `getInstance` builds a new director that has no view.
  EXPECT_EQ(director_->getGLView(), nullptr);
}

TEST_F(DirectorTest, RestartDropsScenesAndSchedulesThenANewSceneRunsWithItsActions) {
  test::ScopedScriptEngine engine(0);
  director_->setGLView(test::SurfacelessGLView::create(64, 64));
  int updates = 0;
  director_->getScheduler()->schedulePerFrame([&updates](float) { ++updates; }, this, 0, false);
  director_->runWithScene(RecordingScene::create("A", &log_));
  frame();
  ASSERT_EQ(updates, 1);

  director_->restart();
  // The log is emptied so that only the restart's calls on scene A are compared.
  log_.clear();
  frame();  // the restart tick draws nothing
  EXPECT_EQ(log_, (CallLog{"A:exit", "A:cleanup", "A:deleted"}));
  // A script binding hears of the restart once, when it is done.
  ASSERT_EQ(engine->posted.size(), 1u);
  EXPECT_EQ(engine->posted[0].kind, ScriptEventKind::DirectorRestart);
  EXPECT_EQ(director_->getRunningScene(), nullptr);
  EXPECT_TRUE(director_->getSceneStack().empty());
  // The restart leaves a texture cache in place, unlike `reset`, which removes it.
  EXPECT_NE(director_->getTextureCache(), nullptr);

  // Per-frame updates are gone; the action manager steps actions again.
  Scene* scene = Scene::create();
  Node* node = testing::TestNode::create();
  scene->addChild(node);
  // MoveBy 60 over 1 s: after the entry frame and a progress-0 step, 0.5 s moves the node to 30,
  // and another 0.5 s moves it to 60.
  node->runAction(MoveBy::create(1.0f, Vec3(60, 0, 0)));
  director_->runWithScene(scene);
  frame();  // the scene enters after the update of this frame
  frame();  // the move's first step shows progress 0
  frame(0.5);
  // `updates` stays at 1 because the restart dropped the per-frame update scheduled before it.
  EXPECT_EQ(updates, 1);
  EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3);
  frame(0.5);  // done: the action manager lets go of the node
  EXPECT_NEAR(node->getPositionX(), 60.0f, 1e-3);
}

TEST_F(DirectorTest, ResetTearsTheEnginesCachesDown) {
  director_->setGLView(test::SurfacelessGLView::create(64, 64));
  RenderHooks hooks = renderHooks();
  hooks.maxTextureSize = [] { return 1024; };  // the recording GL reports no limit of its own
  ScopedRenderHooks scoped(hooks);
  const std::string folder = std::string(MIRELO_SOURCE_DIR) + "/tests/mirelo/scene/fixtures/";
  FileUtils::getInstance()->setSearchPaths({folder});
  SpriteFrameCache::getInstance()->loadSheet(folder + "packed.plist");
  ASSERT_TRUE(SpriteFrameCache::getInstance()->isSheetLoaded(folder + "packed.plist"));
  ASSERT_NE(director_->getTextureCache()->getTexture(folder + "packed.png"), nullptr);

  // After `reset`, the sheet is unloaded, the texture cache is null and the fixture folder is no
  // longer a search path.
  director_->reset();
  EXPECT_FALSE(SpriteFrameCache::getInstance()->isSheetLoaded(folder + "packed.plist"));
  EXPECT_EQ(director_->getTextureCache(), nullptr);
  const auto& paths = FileUtils::getInstance()->getSearchPaths();
  EXPECT_EQ(std::find(paths.begin(), paths.end(), folder), paths.end());
  // The sprite frame cache singleton is destroyed here, because `reset` only unloaded its sheet.
  SpriteFrameCache::destroyInstance();
}

TEST_F(DirectorTest, ASecondViewReusesTheRenderersBuffers) {
  director_->setGLView(test::SurfacelessGLView::create(64, 64));
  // The first view makes the renderer generate its buffers, and the second one must not add to
  // that count.
  const size_t made = recording_.count("glGenBuffers(");
  EXPECT_GT(made, 0u);
  director_->setGLView(test::SurfacelessGLView::create(32, 32));
  EXPECT_EQ(recording_.count("glGenBuffers("), made);
  EXPECT_EQ(director_->getWinSize().width, 32.0f);
  Director::destroyInstance();
  // Destroying the director deletes exactly as many buffers as were generated.
  EXPECT_EQ(recording_.count("glDeleteBuffers("), made);
  director_ = Director::getInstance();
}

TEST_F(DirectorTest, ASceneMadeBeforeTheViewGetsACameraForTheWindow) {
  // The scene is made while no view is set, so its camera is placed only when `setGLView` runs.
  Scene* scene = Scene::create();
  director_->setGLView(test::SurfacelessGLView::createStretched(64, 32));
  const Vec3 eye = scene->getDefaultCamera()->getPosition3D();
  EXPECT_FLOAT_EQ(eye.x, 32);
  EXPECT_FLOAT_EQ(eye.y, 16);
  // The eye stands at the window centre (32, 16), at a depth of 32 / 1.1566, about 27.67.
  EXPECT_NEAR(eye.z, 32 / 1.1566f, 1e-3);
  Vec4 corner(64, 32, 0, 1);
  scene->getDefaultCamera()->getViewProjectionMatrix().transformVector(&corner);
  // The top-right corner lands at about 0.9984 in clip space (1 / 1.0016), because of the 0.16%
  // margin, which is inside the 2e-3 tolerance.
  EXPECT_NEAR(corner.x / corner.w, 1, 2e-3);
  EXPECT_NEAR(corner.y / corner.w, 1, 2e-3);
}

TEST_F(DirectorTest, CullingKeepsANodeTouchingTheWindowAndDropsOneBeyondIt) {
  director_->setGLView(test::SurfacelessGLView::create(200, 100));
  const struct {
    float x, y;
    bool visible;
  } cases[] = {
      {50, 0, true},     // inside
      {150, 0, true},    // centre exactly on the right edge
      {199, 0, true},    // one unit still inside
      {201, 0, false},   // entirely beyond the right edge
      {-101, 0, false},  // entirely beyond the left edge
      {0, 101, false},   // above the top
  };
  // The translation places the lower-left corner of a 100 × 100 box in a 200 × 100 window. At x =
  // 199 the left edge is still inside, while at x = 201 it is past the edge, and at x = -101 the
  // right edge ends at -1.
  for (const auto& c : cases) {
    Mat4 transform;
    Mat4::createTranslation(c.x, c.y, 0, &transform);
    EXPECT_EQ(director_->getRenderer()->checkVisibility(transform, Size(100, 100)), c.visible)
        << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace mirelo
