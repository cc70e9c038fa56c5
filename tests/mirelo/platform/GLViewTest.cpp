// Design resolution, viewport and the touch slots of the GL view (no GL context: the recording table).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventListenerTouchAllAtOnce.h"
#include "mirelo/foundation/Touch.h"
#include "mirelo/platform/GLView.h"
#include "mirelo/scene/Director.h"
#include "tests/support/RecordingGL.h"
#include "tests/support/SurfacelessGLView.h"

namespace mirelo {
namespace {

using test::RecordingGL;

// TearDown empties the touch slots, which are held statically on GLView, and destroys the
// director, so no slot, view or listener carries into the next test.
class GLViewTest : public ::testing::Test {
 protected:
  void TearDown() override {
    GLView::resetTouchSlots();
    Director::destroyInstance();
    pool_.clear();
  }

  // Collects the GL calls views make; tests clear it before acting, so only the calls under test
  // remain.
  RecordingGL recording_;
  // Cleared last in TearDown, after the director is gone.
  AutoreleasePool pool_{"GLViewTest"};
};

// One fit case: frame and design size go in; out come the expected scales, the viewport, the
// visible rectangle and the design size the policy leaves stored.
struct FitCase {
  const char* name;
  float frameW, frameH, designW, designH;
  DesignFitPolicy policy;
  float scaleX, scaleY;
  Rect viewport;
  Size visibleSize;
  Vec2 visibleOrigin;
  Size designAfter;
};

TEST_F(GLViewTest, DesignResolutionPolicies) {
  // 2048/1136 ≈ 1.8028 is smaller than 1536/640 = 2.4, so the width fills and the viewport is 640
  // × 1.8028 ≈ 1153.8 high, centred at y ≈ 191.1.
  const float s = std::min(2048.0f / 1136.0f, 1536.0f / 640.0f);     // contain: 1.8028
  // Cover takes the larger, 1136/1024 ≈ 1.109 over 640/768 ≈ 0.833; the 851.9-high viewport
  // overflows the frame and starts at y ≈ -105.9, and only 640/1.109 ≈ 577 design units show, from
  // y ≈ 95.5.
  const float cover = std::max(1136.0f / 1024.0f, 640.0f / 768.0f);  // 1.109
  // Fixed height gives scale 640/640 = 1 and width 1136. Fixed width gives scale 2 and height
  // 701/2 = 350.5, rounded up to 351, so the viewport is 702 high at y = (701 − 702)/2 = −0.5.
  // UNKNOWN scales each axis on its own, like STRETCH.
  const FitCase cases[] = {
      {"stretch: design = frame", 1136, 640, 1136, 640, DesignFitPolicy::STRETCH, 1, 1, Rect(0, 0, 1136, 640),
       Size(1136, 640), Vec2(0, 0), Size(1136, 640)},
      {"stretch with independent scales", 1000, 500, 500, 100, DesignFitPolicy::STRETCH, 2, 5,
       Rect(0, 0, 1000, 500), Size(500, 100), Vec2(0, 0), Size(500, 100)},
      {"contain, same aspect", 2048, 1536, 1024, 768, DesignFitPolicy::CONTAIN, 2, 2, Rect(0, 0, 2048, 1536),
       Size(1024, 768), Vec2(0, 0), Size(1024, 768)},
      {"contain, bars top and bottom", 2048, 1536, 1136, 640, DesignFitPolicy::CONTAIN, s, s,
       Rect(0, (1536 - 640 * s) / 2, 2048, 640 * s), Size(1136, 640), Vec2(0, 0), Size(1136, 640)},
      {"cover", 1136, 640, 1024, 768, DesignFitPolicy::COVER, cover, cover,
       Rect((1136 - 1024 * cover) / 2, (640 - 768 * cover) / 2, 1024 * cover, 768 * cover),
       Size(1024, 640 / cover), Vec2(0, (768 - 640 / cover) / 2), Size(1024, 768)},
      {"fixed height recomputes the width", 1136, 640, 960, 640, DesignFitPolicy::FIXED_HEIGHT, 1, 1,
       Rect(0, 0, 1136, 640), Size(1136, 640), Vec2(0, 0), Size(1136, 640)},
      {"fixed width recomputes the height (rounded up)", 1000, 701, 500, 300, DesignFitPolicy::FIXED_WIDTH, 2,
       2, Rect(0, -0.5f, 1000, 702), Size(500, 351), Vec2(0, 0), Size(500, 351)},
      {"unset behaves as stretch", 800, 600, 400, 200, DesignFitPolicy::UNKNOWN, 2, 3, Rect(0, 0, 800, 600),
       Size(400, 200), Vec2(0, 0), Size(400, 200)},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::SurfacelessGLView* view = test::SurfacelessGLView::create(c.frameW, c.frameH);
    view->setDesignResolutionSize(c.designW, c.designH, c.policy);
    EXPECT_NEAR(view->getScaleX(), c.scaleX, 1e-4);
    EXPECT_NEAR(view->getScaleY(), c.scaleY, 1e-4);
    const Rect& vp = view->getViewPortRect();
    EXPECT_NEAR(vp.origin.x, c.viewport.origin.x, 0.05);
    EXPECT_NEAR(vp.origin.y, c.viewport.origin.y, 0.05);
    EXPECT_NEAR(vp.size.width, c.viewport.size.width, 0.05);
    EXPECT_NEAR(vp.size.height, c.viewport.size.height, 0.05);
    EXPECT_NEAR(view->getVisibleSize().width, c.visibleSize.width, 0.05);
    EXPECT_NEAR(view->getVisibleSize().height, c.visibleSize.height, 0.05);
    EXPECT_NEAR(view->getVisibleOrigin().x, c.visibleOrigin.x, 0.05);
    EXPECT_NEAR(view->getVisibleOrigin().y, c.visibleOrigin.y, 0.05);
    // EXPECT_EQ rather than NEAR: the stored design size must be exact.
    EXPECT_EQ(view->getDesignResolutionSize().width, c.designAfter.width);
    EXPECT_EQ(view->getDesignResolutionSize().height, c.designAfter.height);
    // The director lays out in the design size.
    EXPECT_EQ(Director::getInstance()->getWinSize().width, c.designAfter.width);
  }
}

TEST_F(GLViewTest, ZeroOrNegativeSizesLeaveTheFitAsItWas) {
  test::SurfacelessGLView* view = test::SurfacelessGLView::create(1000, 500);
  view->setDesignResolutionSize(500, 250, DesignFitPolicy::CONTAIN);
  view->setDesignResolutionSize(0, 100, DesignFitPolicy::STRETCH);    // ignored altogether
  view->setDesignResolutionSize(-10, 100, DesignFitPolicy::STRETCH);  // stored, but no new fit
  // The CONTAIN fit of 500 × 250 on 1000 × 500, with scale 2 and a full-width viewport, is still
  // in force.
  EXPECT_EQ(view->getScaleX(), 2.0f);
  EXPECT_EQ(view->getScaleY(), 2.0f);
  EXPECT_EQ(view->getViewPortRect().size.width, 1000.0f);
}

TEST_F(GLViewTest, ViewportAndScissorInPointsScaleAndOffsetByTheFit) {
  test::SurfacelessGLView* view = test::SurfacelessGLView::create(1556, 1152);
  view->setDesignResolutionSize(1024, 768, DesignFitPolicy::CONTAIN);  // scale 1.5, viewport at (10, 0)
  ASSERT_NEAR(view->getScaleX(), 1.5f, 1e-3);
  ASSERT_NEAR(view->getViewPortRect().origin.x, 10, 0.01);
  // Calls made while setting up the view are dropped, so only the two under test are compared.
  recording_.clear();
  // Points convert as value × scale plus viewport origin: 0 becomes 10, 1024 becomes 1536 and 768
  // becomes 1152.
  view->setViewportInPoints(0, 0, 1024, 768);
  // 1.9 × 1.5 + 10 = 12.85 is recorded as 12, so the conversion truncates; 10 × 1.5 = 15.
  view->setScissorInPoints(1.9f, 0, 10, 10);
  EXPECT_EQ(recording_.calls(), (std::vector<std::string>{RecordingGL::call("glViewport", 10, 0, 1536, 1152),
                                                          RecordingGL::call("glScissor", 12, 0, 15, 15)}));
}

// --- touches ---

class TouchSlotTest : public GLViewTest {
 protected:
  // A 200 × 100 frame holds a 100 × 50 design, so a touch at x pixels reports x/2 as its location
  // in the view.
  void SetUp() override {
    view_ = test::SurfacelessGLView::create(200, 100);
    view_->setDesignResolutionSize(100, 50, DesignFitPolicy::STRETCH);  // scale 2
    // The dispatcher delivers once the director has a view.
    Director::getInstance()->setGLView(view_);
    // The listener is marked registered and unpaused by hand and added at fixed priority 1, so the
    // view's dispatches reach it directly.
    auto* listener = EventListenerTouchAllAtOnce::create();
    // record(phase) builds a callback that logs "phase id@x" for each touch, with x truncated to
    // int, and retains each touch.
    auto record = [this](const char* phase) {
      return [this, phase](const std::vector<Touch*>& touches, Event*) {
        std::string line = phase;
        for (Touch* t : touches) {
          line += " " + std::to_string(t->getId()) + "@" +
                  std::to_string(static_cast<int>(t->getLocationInView().x));
          seen_.push_back(t);
          t->retain();  // kept to check the slots give their reference back
        }
        log_.push_back(line);
      };
    };
    listener->setBeganCallback(record("began"));
    listener->setMovedCallback(record("moved"));
    listener->setEndedCallback(record("ended"));
    listener->setCancelledCallback(record("cancelled"));
    listener->setFixedPriority(1);
    listener->setRegistered(true);
    listener->setPaused(false);
    Director::getInstance()->getEventDispatcher()->addListener(listener);
  }
  void TearDown() override {
    // Drops the references taken in the callbacks before the director is destroyed.
    for (Touch* t : seen_) t->release();
    GLViewTest::TearDown();
  }

  enum Op { BEGIN, MOVE, END, CANCEL };
  struct Step {
    Op op;
    std::vector<intptr_t> ids;
    float x;               // every touch of the step at (x, 0) in pixels
    const char* expected;  // the dispatched line, or "" for nothing
    unsigned usedSlots;    // slots in use afterwards
  };

  // Each step calls one view handler with all its ids at (x, 0), then checks the single logged
  // line and the slot bitmask from getUsedTouchSlots.
  void run(const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      const Step& step = steps[i];
      SCOPED_TRACE(::testing::Message() << "step " << i);
      std::vector<float> xs(step.ids.size(), step.x);
      std::vector<float> ys(step.ids.size(), 0.0f);
      const int n = static_cast<int>(step.ids.size());
      // Cleared each step so every step is checked against its own dispatch only.
      log_.clear();
      switch (step.op) {
        case BEGIN:
          view_->handleTouchesBegin(n, step.ids.data(), xs.data(), ys.data());
          break;
        case MOVE:
          view_->handleTouchesMove(n, step.ids.data(), xs.data(), ys.data());
          break;
        case END:
          view_->handleTouchesEnd(n, step.ids.data(), xs.data(), ys.data());
          break;
        case CANCEL:
          view_->handleTouchesCancel(n, step.ids.data(), xs.data(), ys.data());
          break;
      }
      EXPECT_EQ(log_, std::string(step.expected).empty() ? std::vector<std::string>{}
                                                         : std::vector<std::string>{step.expected});
      EXPECT_EQ(GLView::getUsedTouchSlots(), step.usedSlots);
    }
  }

  test::SurfacelessGLView* view_ = nullptr;
  // One line per dispatched phase, in order.
  std::vector<std::string> log_;
  // Every delivered touch, one entry per phase, each holding an extra reference.
  std::vector<Touch*> seen_;
};

TEST_F(TouchSlotTest, SlotsAreTakenLowestFirstAndReused) {
  // 101 takes slot 0 and 102 slot 1 (mask 0b11), and 20 px reads as 10. After 101 ends, 103 gets
  // slot 0 back. Cancel reports touches in the order of the ids passed.
  run({
      {BEGIN, {101, 102}, 20, "began 0@10 1@10", 0b11},
      {BEGIN, {101}, 40, "", 0b11},                // known already: nothing
      {MOVE, {102, 999}, 60, "moved 1@30", 0b11},  // unknown ids are skipped
      {END, {101}, 80, "ended 0@40", 0b10},        // final position, slot returned
      {BEGIN, {103}, 20, "began 0@10", 0b11},      // the freed slot 0 again
      {CANCEL, {102, 103}, 20, "cancelled 1@10 0@10", 0},
      {MOVE, {102}, 20, "", 0},  // ended touches are forgotten
  });
}

TEST_F(TouchSlotTest, TheSixteenthTouchIsIgnoredForItsWholeLife) {
  std::vector<intptr_t> fifteen;
  std::string began = "began";
  // Ids 1000–1014 fill slots 0–14 (mask 0x7FFF), each at 10 px, read as 5.
  for (int i = 0; i < 15; ++i) {
    fifteen.push_back(1000 + i);
    began += " " + std::to_string(i) + "@5";
  }
  // Id 2000 finds no free slot, so its begin, move and end dispatch nothing; ending 1003 frees
  // slot 3, and 2001 takes it as the lowest free slot.
  run({
      {BEGIN, fifteen, 10, began.c_str(), 0x7FFF},
      {BEGIN, {2000}, 10, "", 0x7FFF},
      {MOVE, {2000}, 10, "", 0x7FFF},
      {END, {2000, 1003}, 10, "ended 3@5", 0x7FFF & ~(1u << 3)},
      {BEGIN, {2001}, 10, "began 3@5", 0x7FFF},
  });
}

TEST_F(TouchSlotTest, EndsReleaseTheirTouchAndTheSameObjectIsSeenInEveryPhase) {
  run({{BEGIN, {7}, 10, "began 0@5", 1}, {MOVE, {7}, 12, "moved 0@6", 1}, {END, {7}, 14, "ended 0@7", 0}});
  // One entry per phase, and all three are the same Touch object.
  ASSERT_EQ(seen_.size(), 3u);
  EXPECT_EQ(seen_[0], seen_[1]);
  EXPECT_EQ(seen_[1], seen_[2]);
  // Only the listener's own references (one per phase) are left: the slot gave its reference back.
  EXPECT_EQ(seen_[0]->getReferenceCount(), 3u);
  // The start is the begin position, 10 px read as 5; the previous is the move position, 12 px
  // read as 6, once the end at 14 px arrives.
  EXPECT_EQ(seen_[0]->getStartLocationInView().x, 5.0f);
  EXPECT_EQ(seen_[0]->getPreviousLocationInView().x, 6.0f);
}

}  // namespace
}  // namespace mirelo
