/*
 * Drives an ActionManager by hand: each test calls update(dt) itself, with a test node that SetUp
 * has entered, so nothing runs unless a test steps it. ProgressRecorder writes the progress t that
 * each update receives into a vector the test owns, and counts its stops. Its onUpdate hook lets
 * an action add, remove or stop actions from inside its own step. The tests check how progress is
 * scaled, when finished actions are removed, pausing, removal by tag, changes made during a step,
 * and the reference counts the manager holds.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/scene/ActionInterval.h"
#include "mirelo/scene/ActionManager.h"
#include "mirelo/scene/CallFunc.h"
#include "tests/mirelo/scene/SceneTestSupport.h"

namespace mirelo {
namespace {

using testing::TestNode;

// An interval action that records the progress of every update and whether it was stopped.
class ProgressRecorder : public ActionInterval {
 public:
  // The action is autoreleased, so the fixture's pool holds its only reference until a manager
  // entry retains it; progress is borrowed, may be null, and must outlive every update.
  static ProgressRecorder* create(float duration, std::vector<float>* progress = nullptr) {
    auto* action = new ProgressRecorder();
    action->initWithDuration(duration);
    action->progress_ = progress;
    action->autorelease();
    return action;
  }
  // Records t before running the hook, so a hook that removes this action still leaves its value
  // in the log.
  void update(float t) override {
    if (progress_ != nullptr) progress_->push_back(t);
    if (onUpdate) onUpdate(t);
  }
  // Counts before delegating, so a test can tell a stop sent by the manager from a removal during
  // the action's own step, which the tests expect to leave stops at zero.
  void stop() override {
    ++stops;
    ActionInterval::stop();
  }
  std::function<void(float)> onUpdate;
  int stops = 0;

 private:
  std::vector<float>* progress_ = nullptr;
};

class ActionManagerTest : public ::testing::Test {
 protected:
  // The node is entered here so that its actions start unpaused; manager_ belongs to the fixture
  // and is released in TearDown.
  void SetUp() override {
    manager_ = new ActionManager();
    node_ = TestNode::create("node");
    node_->setActionManager(manager_);
    node_->onEnter();
  }
  // The node exits and cleans up to drop its entries, then the pool frees the autoreleased
  // objects, and the manager is released last so that no entry points at freed objects.
  void TearDown() override {
    node_->onExit();
    node_->cleanup();
    pool_.clear();
    manager_->release();
  }
  AutoreleasePool pool_{"action manager test"};
  ActionManager* manager_ = nullptr;
  Node* node_ = nullptr;
};

TEST_F(ActionManagerTest, IntervalProgressStartsAtZeroAndReachesOneOnTheDurationsStep) {
  struct Case {
    const char* label;
    float duration;
    std::vector<float> steps;
    std::vector<float> progress;
    bool doneAfter;
  };
  // The first step always gives 0. For "quarters", each later 0.5 s step adds 0.5 / 2 = 0.25 until
  // 1. For "negative frame", the 0.1 s is not counted, 0.5 gives 0.5, and the -1 brings elapsed
  // time to -0.5, which is clamped to 0.
  const Case cases[] = {
      {"quarters", 2, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {0, 0.25f, 0.5f, 0.75f, 1}, true},
      {"zero duration", 0, {1.0f / 60, 1.0f / 60}, {0, 1}, true},
      {"zero duration, zero frame", 0, {1.0f / 60, 0}, {0, 0}, false},
      {"negative frame", 1, {0.1f, 0.5f, -1.0f}, {0, 0.5f, 0}, false},
  };
  for (const Case& c : cases) {
    std::vector<float> progress;
    auto* action = ProgressRecorder::create(c.duration, &progress);
    // A zero duration is expected to be stored as FLT_EPSILON, so progress never divides by zero.
    if (c.duration == 0) EXPECT_EQ(action->getDuration(), FLT_EPSILON) << c.label;
    action->startWithTarget(node_);
    for (float dt : c.steps) action->step(dt);
    ASSERT_EQ(progress.size(), c.progress.size()) << c.label;
    for (std::size_t i = 0; i < progress.size(); ++i)
      EXPECT_FLOAT_EQ(progress[i], c.progress[i]) << c.label << " " << i;
    EXPECT_EQ(action->isDone(), c.doneAfter) << c.label;
  }
}

TEST_F(ActionManagerTest, FinishedActionsAreStoppedAndRemovedOnTheirLastFrame) {
  std::vector<float> progress;
  auto* action = ProgressRecorder::create(0.5f, &progress);
  int calls = 0;
  auto* call = CallFunc::create([&] { ++calls; });
  node_->runAction(action);
  node_->runAction(call);
  EXPECT_EQ(action->getTarget(), node_);

  // The CallFunc runs and finishes on this first frame and is removed, leaving only the recorder.
  manager_->update(0.25f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(manager_->getNumberOfRunningActionsInTarget(node_), 1u);
  manager_->update(0.25f);
  manager_->update(0.25f);
  // The duration is 0.5: the first step gives 0, then 0.25 / 0.5 = 0.5, then 1, which finishes it
  // on the third frame.
  EXPECT_EQ(progress, (std::vector<float>{0, 0.5f, 1}));
  EXPECT_EQ(action->stops, 1);
  EXPECT_EQ(action->getTarget(), nullptr);
  EXPECT_EQ(action->getOriginalTarget(), node_);
  EXPECT_EQ(manager_->getNumberOfRunningActionsInTarget(node_), 0u);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(node_->getReferenceCount(), 1u);  // the pool's: no entry holds it any more
}

TEST_F(ActionManagerTest, NullAndAlreadyRunningActionsAreIgnored) {
  std::vector<float> progress;
  auto* action = ProgressRecorder::create(1, &progress);
  auto* other = TestNode::create("other");
  other->setActionManager(manager_);
  other->onEnter();

  testing::LogCapture capture;
  EXPECT_EQ(node_->runAction(nullptr), nullptr);
  // A null action or a null target is ignored, and so is an action that is already running,
  // whether on this target or on another.
  manager_->addAction(nullptr, node_, false);
  manager_->addAction(action, nullptr, false);
  node_->runAction(action);
  node_->runAction(action);  // twice on one target
  other->runAction(action);  // and on a second target
  EXPECT_EQ(manager_->getNumberOfRunningActionsInTarget(node_), 1u);
  EXPECT_EQ(manager_->getNumberOfRunningActionsInTarget(other), 0u);
  EXPECT_EQ(action->getTarget(), node_);

  // After two frames the progress is 0 and 0.5; the third frame reaches 1 and finishes the action,
  // which frees it for the other node.
  manager_->update(0.5f);
  manager_->update(0.5f);
  EXPECT_EQ(progress, (std::vector<float>{0, 0.5f}));

  // Once finished it may run again.
  manager_->update(0.5f);
  other->runAction(action);
  EXPECT_EQ(action->getTarget(), other);
  other->onExit();
  other->cleanup();
}

TEST_F(ActionManagerTest, APausedNodeKeepsLaterActionsFrozenUntilResume) {
  std::vector<float> progress;
  // The pause has to take effect on an entry that only the next runAction creates.
  node_->pause();  // the node has no entry yet
  node_->runAction(ProgressRecorder::create(1, &progress));
  manager_->update(0.5f);
  EXPECT_TRUE(progress.empty());
  node_->resume();
  manager_->update(0.5f);
  manager_->update(0.5f);
  EXPECT_EQ(progress, (std::vector<float>{0, 0.5f}));
}

TEST_F(ActionManagerTest, ANodeThatIsNotRunningAddsPausedUntilItEnters) {
  std::vector<float> progress;
  auto* idle = TestNode::create("idle");
  idle->setActionManager(manager_);
  // idle never entered, so its action is added paused; onEnter resumes it and onExit pauses it
  // again.
  idle->runAction(ProgressRecorder::create(1, &progress));
  manager_->update(0.5f);
  EXPECT_TRUE(progress.empty());
  idle->onEnter();
  manager_->update(0.5f);
  EXPECT_EQ(progress, (std::vector<float>{0}));
  idle->onExit();
  manager_->update(0.5f);
  EXPECT_EQ(progress.size(), 1u);
  idle->cleanup();
  EXPECT_EQ(manager_->getNumberOfRunningActionsInTarget(idle), 0u);
}

TEST_F(ActionManagerTest, StopActionByTagRemovesOnlyTheFirstAdded) {
  std::vector<float> first, second;
  auto* a = ProgressRecorder::create(1, &first);
  auto* b = ProgressRecorder::create(1, &second);
  a->setTag(3);
  b->setTag(3);
  node_->runAction(a);
  node_->runAction(b);
  // Both actions carry tag 3; only a, added first, goes, so first stays empty while second is
  // stepped.
  node_->stopActionByTag(3);
  manager_->update(0.1f);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second.size(), 1u);
  node_->stopActionByTag(99);  // no such tag: nothing happens
  EXPECT_EQ(manager_->getNumberOfRunningActionsInTarget(node_), 1u);
}

// --- re-entrancy: actions that change the manager during their own step ---

TEST_F(ActionManagerTest, ACallFuncThatStopsAllActionsOfItsNode) {
  std::vector<float> later;
  auto* laterAction = ProgressRecorder::create(1, &later);
  auto* stopper = ProgressRecorder::create(1);
  // The stopper empties its node's list during its own step, so laterAction is never reached that
  // frame.
  stopper->onUpdate = [&](float) { node_->stopAllActions(); };
  node_->runAction(stopper);
  node_->runAction(laterAction);
  // Kept alive past its removal so that its stop count and reference count can still be read.
  stopper->retain();

  manager_->update(0.1f);
  EXPECT_TRUE(later.empty());                   // the second is not stepped that frame
  EXPECT_EQ(stopper->stops, 0);                 // removed during its own step: not stopped by the manager
  EXPECT_EQ(stopper->getReferenceCount(), 2u);  // released after its step; the pool's and ours are left
  EXPECT_EQ(manager_->getNumberOfRunningActionsInTarget(node_), 0u);
  stopper->release();
}

TEST_F(ActionManagerTest, AnActionStartedDuringAStepIsSteppedInTheSameFrame) {
  std::vector<float> progress;
  auto* next = ProgressRecorder::create(1, &progress);
  auto* other = TestNode::create("other");
  other->setActionManager(manager_);
  other->onEnter();
  std::vector<float> otherProgress;
  // Both the new action on node_ and the action on the node that had no entry yet get their first
  // step, with progress 0, in this same frame.
  node_->runAction(CallFunc::create([&] {
    node_->runAction(next);
    other->runAction(ProgressRecorder::create(1, &otherProgress));  // a target new to the table
  }));
  manager_->update(0.5f);
  EXPECT_EQ(progress, (std::vector<float>{0}));
  EXPECT_EQ(otherProgress, (std::vector<float>{0}));
  manager_->update(0.5f);
  EXPECT_EQ(progress, (std::vector<float>{0, 0.5f}));
  other->onExit();
  other->cleanup();
}

TEST_F(ActionManagerTest, RemovingEarlierOrLaterActionsDuringAStepSkipsNothing) {
  std::vector<float> a, c, d;
  auto* first = ProgressRecorder::create(10, &a);
  auto* remover = ProgressRecorder::create(10);
  auto* third = ProgressRecorder::create(10, &c);
  auto* fourth = ProgressRecorder::create(10, &d);
  node_->runAction(first);
  node_->runAction(remover);
  node_->runAction(third);
  node_->runAction(fourth);
  // Removes one action before itself, one after, and itself; only third should be left both
  // stepped and running.
  remover->onUpdate = [&](float) {
    manager_->removeAction(first);    // earlier: the walk must still reach the third
    manager_->removeAction(fourth);   // later: just shortens the walk
    manager_->removeAction(remover);  // itself
  };
  manager_->update(0.1f);
  EXPECT_EQ(a.size(), 1u);
  EXPECT_EQ(c.size(), 1u);
  EXPECT_TRUE(d.empty());
  EXPECT_EQ(manager_->getNumberOfRunningActionsInTarget(node_), 1u);
}

TEST_F(ActionManagerTest, ATargetWhoseActionsAllFinishIsReleased) {
  auto* node = TestNode::create("temporary");
  node->setActionManager(manager_);
  node->onEnter();
  node->runAction(CallFunc::create([] {}));
  node->runAction(CallFunc::create([] {}));
  // The pool's reference plus the one held by the manager's entry; once both CallFuncs finish, the
  // entry and its reference go.
  EXPECT_EQ(node->getReferenceCount(), 2u);
  manager_->update(0.1f);
  EXPECT_EQ(node->getReferenceCount(), 1u);
  node->onExit();
}

TEST_F(ActionManagerTest, CallFuncCopiesAndDescriptions) {
  int calls = 0;
  auto* call = CallFunc::create([&] { ++calls; });
  auto* copy = call->clone();
  ASSERT_NE(copy, nullptr);
  copy->execute();
  // The reverse is expected to call the same function, which brings calls to 2.
  call->reverse()->execute();
  EXPECT_EQ(calls, 2);

  // A CallFunc with no function still finishes, and is removed even on a zero-length frame.
  auto* empty = CallFunc::create(nullptr);
  node_->runAction(empty);
  manager_->update(0);
  EXPECT_TRUE(empty->isDone());
  EXPECT_EQ(manager_->getNumberOfRunningActionsInTarget(node_), 0u);

  call->setTag(7);
  EXPECT_EQ(call->getDescription(), "<Action | Tag = 7");
}

TEST_F(ActionManagerTest, RemovingAChildWithoutCleanupKeepsItsActionsPaused) {
  std::vector<float> progress;
  auto* child = TestNode::create("child");
  child->setActionManager(manager_);
  node_->addChild(child);
  child->runAction(ProgressRecorder::create(1, &progress));
  manager_->update(0.25f);
  // Without cleanup the child's action stays in the manager, paused, and is not stepped.
  node_->removeChild(child, false);
  manager_->update(0.25f);
  EXPECT_EQ(progress, (std::vector<float>{0}));
  EXPECT_EQ(manager_->getNumberOfRunningActionsInTarget(child), 1u);

  // After one step at 0 and the second step of 0.25 s, elapsed over a duration of 1 gives 0.25,
  // continuing where it stopped.
  node_->addChild(child);  // entering again resumes where it stopped
  manager_->update(0.25f);
  EXPECT_EQ(progress, (std::vector<float>{0, 0.25f}));
  node_->removeChild(child, true);  // cleanup drops them
  EXPECT_EQ(manager_->getNumberOfRunningActionsInTarget(child), 0u);
}

}  // namespace
}  // namespace mirelo
