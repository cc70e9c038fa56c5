/*
 * Checks the timing rules of interval actions, sequences and repeats by running them with no
 * target node. Most parts are SpyActions that append "name.start", "name.update(t)" and
 * "name.stop" entries to the fixture's log_ and keep every progress value they receive in updates.
 * Tests drive an action either through step(dt), which turns frame time into progress, or through
 * update(t) on a sequence to hit exact progress points. Every test calls startWithTarget before
 * the first step or update, and each expected log begins with the start entry that call produces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/Vector.h"
#include "mirelo/scene/CallFunc.h"
#include "mirelo/scene/DelayTime.h"
#include "mirelo/scene/ExtraAction.h"
#include "mirelo/scene/RepeatForever.h"
#include "mirelo/scene/Sequence.h"
#include "tests/mirelo/scene/ActionTestSupport.h"

// The timing of interval actions, sequences and repeats, checked on actions without a node: what
// progress each part sees, in which order parts start and stop, and how time carries over.
namespace mirelo {
namespace {

using Log = std::vector<std::string>;

// Each test gets a fresh pool for the actions it creates and an empty log_, which SpyActions write
// into through the pointer they are given.
class IntervalTimingTest : public ::testing::Test {
 protected:
  AutoreleasePool pool_{"IntervalTimingTest"};
  Log log_;
};

// One row of the step table: dts, progress and done run in parallel, so entry i of progress and
// done is what the action must report after dts[i].
struct ProgressCase {
  const char* name;
  float duration;
  std::vector<float> dts;  // the first step's dt is never counted
  std::vector<float> progress;
  std::vector<bool> done;
};

// Worked case "quarters": duration 2, and each counted 0.5 s step adds 0.25 of progress; after
// four counted steps elapsed is 2, progress is 1 and isDone turns true. Zero duration is stored as
// FLT_EPSILON (see the next test), so a single FLT_EPSILON frame finishes it, while a resumed
// frame of 0 leaves it at 0.
TEST_F(IntervalTimingTest, StepTurnsElapsedTimeIntoClampedProgress) {
  const ProgressCase cases[] = {
      {"quarters",
       2,
       {0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
       {0, 0.25f, 0.5f, 0.75f, 1},
       {false, false, false, false, true}},
      {"first dt ignored", 1, {5, 0.5f}, {0, 0.5f}, {false, false}},
      {"overshoot clamps to 1", 1, {0, 3}, {0, 1}, {false, true}},
      {"zero duration, then a frame", 0, {0.1f, FLT_EPSILON}, {0, 1}, {false, true}},
      {"zero duration, then a resumed frame", 0, {0.1f, 0}, {0, 0}, {false, false}},
      {"negative dt clamps to 0", 1, {0, 0.5f, -2}, {0, 0.5f, 0}, {false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* action = SpyAction::create("a", c.duration, &log_);
    action->startWithTarget(nullptr);
    for (std::size_t i = 0; i < c.dts.size(); ++i) {
      action->step(c.dts[i]);
      // Reads only the last progress value, so every step is expected to produce at least one
      // update call.
      EXPECT_FLOAT_EQ(action->updates.back(), c.progress[i]) << "step " << i;
      EXPECT_EQ(action->isDone(), c.done[i]) << "step " << i;
    }
  }
}

TEST_F(IntervalTimingTest, ZeroDurationIsStoredAsTheSmallestDuration) {
  // Explains the zero-duration rows above: a 0 s delay reports FLT_EPSILON, and a sequence of two
  // instant parts does as well.
  EXPECT_EQ(DelayTime::create(0)->getDuration(), FLT_EPSILON);
  EXPECT_EQ(DelayTime::create(0.5f)->getDuration(), 0.5f);
  // Two instant parts.
  EXPECT_EQ(Sequence::create(CallFunc::create(nullptr), CallFunc::create(nullptr))->getDuration(),
            FLT_EPSILON);
  // A repeat reports duration 0 even though its inner delay lasts 1 s.
  EXPECT_EQ(RepeatForever::create(DelayTime::create(1))->getDuration(), 0);
}

// After 0.8 s have elapsed, a second startWithTarget makes the next step count as a first step
// again, so its 0.3 s is ignored: progress and elapsed are both back at 0.
TEST_F(IntervalTimingTest, RestartResetsTheIntervalState) {
  auto* action = SpyAction::create("a", 1, &log_);
  action->startWithTarget(nullptr);
  action->step(0);
  action->step(0.8f);
  action->startWithTarget(nullptr);
  action->step(0.3f);
  EXPECT_EQ(action->updates.back(), 0);
  EXPECT_EQ(action->getElapsed(), 0);
}

// create(a, b, c) nests as Sequence(Sequence(a, b), c), and the durations add up to 1 + 1 + 2 = 4.
TEST_F(IntervalTimingTest, SequencesFoldFromTheLeft) {
  auto* a = SpyAction::create("a", 1, &log_);
  auto* b = SpyAction::create("b", 1, &log_);
  auto* c = SpyAction::create("c", 2, &log_);
  Sequence* seq = Sequence::create(a, b, c);
  ASSERT_NE(seq, nullptr);
  EXPECT_FLOAT_EQ(seq->getDuration(), 4);
  auto* inner = dynamic_cast<Sequence*>(seq->getFirst());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->getFirst(), a);
  EXPECT_EQ(inner->getSecond(), b);
  EXPECT_EQ(seq->getSecond(), c);

  // The vector form and a list ended by null build the same shape.
  Vector<FiniteTimeAction*> parts;
  for (FiniteTimeAction* p : {static_cast<FiniteTimeAction*>(a), static_cast<FiniteTimeAction*>(b),
                              static_cast<FiniteTimeAction*>(c)}) {
    parts.pushBack(p);
  }
  for (Sequence* same : {Sequence::create(parts), Sequence::create(a, b, c, nullptr)}) {
    ASSERT_NE(same, nullptr);
    auto* sameInner = dynamic_cast<Sequence*>(same->getFirst());
    ASSERT_NE(sameInner, nullptr);
    EXPECT_EQ(sameInner->getFirst(), a);
    EXPECT_EQ(same->getSecond(), c);
  }

  seq->startWithTarget(nullptr);
  inner->startWithTarget(nullptr);  // only to read its split; the outer start restarts it anyway
  // The split is the first part's share of the sequence's duration: the outer one is 2 / 4, the
  // inner one 1 / 2.
  EXPECT_FLOAT_EQ(seq->getSplit(), 0.5f);
  EXPECT_FLOAT_EQ(inner->getSplit(), 0.5f);

  // Whole seconds: every part ends at 1 and is stopped before the next starts.
  seq->startWithTarget(nullptr);
  log_.clear();
  // Five steps, the first ignored, bring elapsed time to 4 s, the full duration. Each part is
  // expected to reach update(1), and c, which lasts 2 s, also reports update(0.5) at 3 s. c has no
  // stop entry until stop() is called explicitly.
  for (float dt : {0.f, 1.f, 1.f, 1.f, 1.f}) seq->step(dt);
  const Log expected = {"a.start", "a.update(0)", "a.update(1)",   "a.stop",
                        "b.start", "b.update(0)", "b.update(1)",   "b.stop",
                        "c.start", "c.update(0)", "c.update(0.5)", "c.update(1)"};
  EXPECT_EQ(log_, expected);
  EXPECT_TRUE(seq->isDone());
  // Stopping a sequence that is already done still stops its last part.
  seq->stop();
  EXPECT_EQ(log_.back(), "c.stop");
}

// Both parts last 1 s, so the split is 0.5, and in the second part b's progress is (t - 0.5) /
// 0.5: for example 0.7 gives 0.4 and 0.9 gives 0.8. Going back to t = 0.2 sets b to 0 and stops
// it, then restarts a at 0.2 / 0.5 = 0.4. With a zero-length first part the split is 0, and a runs
// once with update(1).
TEST_F(IntervalTimingTest, SequenceUpdatesDriveItsPartsInOrder) {
  struct Case {
    const char* name;
    float firstDuration, secondDuration;
    std::vector<float> updates;
    Log expected;
  };
  const Case cases[] = {
      {"first update already in the second part: the first still runs to its end",
       1,
       1,
       {0.7f},
       {"a.start", "a.update(1)", "a.stop", "b.start", "b.update(0.4)"}},
      {"a frame long enough to skip the end of the first part",
       1,
       1,
       {0, 0.9f},
       {"a.start", "a.update(0)", "a.update(1)", "a.stop", "b.start", "b.update(0.8)"}},
      {"time going back into the first part stops the second at 0",
       1,
       1,
       {0.7f, 0.2f},
       {"a.start", "a.update(1)", "a.stop", "b.start", "b.update(0.4)", "b.update(0)", "b.stop", "a.start",
        "a.update(0.4)"}},
      {"an instant first part runs once, before the second",
       0,
       1,
       {0, 0.5f},
       {"a.start", "a.update(1)", "a.stop", "b.start", "b.update(0)", "b.update(0.5)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    // A first part of duration 0 stands for an instant action: the sequence sees its duration as 0.
    auto* a = SpyAction::create("a", 1, &log_);
    a->setDuration(c.firstDuration);
    Sequence* seq = Sequence::create(a, SpyAction::create("b", c.secondDuration, &log_));
    seq->startWithTarget(nullptr);
    // update, not step, so each value is taken directly as sequence progress, with no ignored
    // first call.
    for (float t : c.updates) seq->update(t);
    EXPECT_EQ(log_, c.expected);
  }
}

TEST_F(IntervalTimingTest, OneActionSequenceEndsItsActionAtOne) {
  auto* a = SpyAction::create("a", 2, &log_);
  Sequence* seq = Sequence::create(a);
  ASSERT_NE(seq, nullptr);
  EXPECT_EQ(seq->getDuration(), 2);
  EXPECT_NE(dynamic_cast<ExtraAction*>(seq->getSecond()), nullptr);
  seq->startWithTarget(nullptr);
  EXPECT_EQ(seq->getSplit(), 1);
  for (float dt : {0.f, 1.f, 1.f}) seq->step(dt);
  const Log expected = {"a.start", "a.update(0)", "a.update(0.5)", "a.update(1)", "a.stop"};
  EXPECT_EQ(log_, expected);
  EXPECT_TRUE(seq->isDone());
}

// A 0.5 s move followed by a call: after 0.25 s the move is at 0.5. The next 0.25 s is expected to
// finish the move, stop it and make the call, all in that frame.
TEST_F(IntervalTimingTest, CallFuncAfterAMoveFiresOnTheMovesLastFrame) {
  auto* move = SpyAction::create("move", 0.5f, &log_);
  Sequence* seq = Sequence::create(move, CallFunc::create([this] { log_.push_back("called"); }));
  seq->startWithTarget(nullptr);
  for (float dt : {0.f, 0.25f}) seq->step(dt);
  EXPECT_EQ(log_.back(), "move.update(0.5)");
  seq->step(0.25f);
  const Log lastFrame(log_.end() - 3, log_.end());
  EXPECT_EQ(lastFrame, (Log{"move.update(1)", "move.stop", "called"}));
  EXPECT_TRUE(seq->isDone());
  // Further updates at the end do not call it again.
  seq->update(1);
  EXPECT_EQ(log_.back(), "called");
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "called"), 1);
}

// A null first part, or an empty vector, yields no sequence at all.
TEST_F(IntervalTimingTest, NullPartsEndTheListOrFailTheSequence) {
  auto* a = SpyAction::create("a", 1, &log_);
  auto* b = SpyAction::create("b", 1, &log_);

  EXPECT_EQ(Sequence::create(static_cast<FiniteTimeAction*>(nullptr)), nullptr);
  EXPECT_EQ(Sequence::create(nullptr, a), nullptr);
  EXPECT_EQ(Sequence::create(Vector<FiniteTimeAction*>()), nullptr);

  // A null ends the list: what follows it is not part of the sequence.
  for (Sequence* seq : {Sequence::create(a, nullptr), Sequence::create(a, nullptr, b)}) {
    ASSERT_NE(seq, nullptr);
    EXPECT_EQ(seq->getFirst(), a);
    EXPECT_NE(dynamic_cast<ExtraAction*>(seq->getSecond()), nullptr);
    EXPECT_EQ(seq->getDuration(), 1);
  }
}

// A 1 s inner action: in the first case, 1.2 s of counted time finishes the pass with update(1),
// restarts the inner action, then gives it 0 and the 0.2 s left over. In the 2.5 s frame the
// current pass ends, one whole pass is skipped, and the next pass starts at 0.5.
TEST_F(IntervalTimingTest, RepeatForeverCarriesOvershootIntoTheNextPass) {
  struct Case {
    const char* name;
    std::vector<float> dts;
    std::vector<float> innerUpdates;  // everything the inner action saw
  };
  const Case cases[] = {
      {"0.4 s frames: the third restarts with 0.2 s", {0, 0.4f, 0.4f, 0.4f}, {0, 0.4f, 0.8f, 1, 0, 0.2f}},
      {"an exact end restarts at 0", {0, 0.5f, 0.5f}, {0, 0.5f, 1, 0, 0}},
      {"a frame of 2.5 passes drops the whole ones", {0, 2.5f}, {0, 1, 0, 0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* inner = SpyAction::create("a", 1, &log_);
    RepeatForever* repeat = RepeatForever::create(inner);
    repeat->startWithTarget(nullptr);
    for (float dt : c.dts) {
      repeat->step(dt);
      // A repeat is never done, whatever the frame length.
      EXPECT_FALSE(repeat->isDone());
    }
    // Sizes are checked first, so the loop below never indexes past the recorded updates.
    ASSERT_EQ(inner->updates.size(), c.innerUpdates.size());
    for (std::size_t i = 0; i < c.innerUpdates.size(); ++i) {
      EXPECT_NEAR(inner->updates[i], c.innerUpdates[i], 1e-5f) << "update " << i;
    }
  }
}

// Two 1 s parts, so one pass lasts 2 s. In the frame that ends the pass, the log shows left
// starting again right after right.update(1), so the next pass begins within that same frame.
TEST_F(IntervalTimingTest, RepeatForeverOfASequenceRunsEveryPartEachPass) {
  Sequence* swing =
      Sequence::create(SpyAction::create("left", 1, &log_), SpyAction::create("right", 1, &log_));
  RepeatForever* repeat = RepeatForever::create(swing);
  repeat->startWithTarget(nullptr);
  for (float dt : {0.f, 1.f, 1.f, 1.f}) repeat->step(dt);
  const Log expected = {"left.start",      "left.update(0)",  "left.update(1)", "left.stop",
                        "right.start",     "right.update(0)",
                        "right.update(1)",  // the pass ends; the next starts in the same frame
                        "left.start",      "left.update(0)",  "left.update(0)", "left.update(1)",
                        "left.stop",       "right.start",     "right.update(0)"};
  EXPECT_EQ(log_, expected);
}

TEST_F(IntervalTimingTest, NullInnerActionGivesNoRepeat) {
  EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
}

// After 1.5 s of running, a clone is expected to hold new part objects with the same total of 3 s,
// and an elapsed time back at 0.
TEST_F(IntervalTimingTest, CloneCopiesParametersAndReverseInvertsThem) {
  auto* a = SpyAction::create("a", 1, &log_);
  auto* b = SpyAction::create("b", 2, &log_);
  Sequence* seq = Sequence::create(a, b);
  seq->startWithTarget(nullptr);
  seq->step(0);
  seq->step(1.5f);

  Sequence* copy = seq->clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->getFirst(), a);
  EXPECT_EQ(copy->getDuration(), 3);
  EXPECT_EQ(copy->getElapsed(), 0);

  // Reversing swaps the part order and reverses each part, which SpyAction marks with a "~" prefix
  // on the name.
  Sequence* reversed = seq->reverse();
  ASSERT_NE(reversed, nullptr);
  EXPECT_EQ(static_cast<SpyAction*>(reversed->getFirst())->name(), "~b");
  EXPECT_EQ(static_cast<SpyAction*>(reversed->getSecond())->name(), "~a");

  // A part without a reverse makes the whole sequence irreversible rather than shorter.
  EXPECT_EQ(Sequence::create(a, SpyAction::create("x", 1, &log_, false))->reverse(), nullptr);
  EXPECT_EQ(Sequence::create(SpyAction::create("x", 1, &log_, false), a)->reverse(), nullptr);
  EXPECT_EQ(RepeatForever::create(SpyAction::create("x", 1, &log_, false))->reverse(), nullptr);

  // A reversed delay keeps its duration.
  EXPECT_EQ(DelayTime::create(0.7f)->reverse()->getDuration(), 0.7f);
}

}  // namespace
}  // namespace mirelo
