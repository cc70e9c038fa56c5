#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/Scheduler.h"
#include "mirelo/foundation/ScriptHandlerEntry.h"
#include "tests/support/RecordingScriptEngine.h"

namespace mirelo {
namespace {

// A timer target with two selectors; each records what it was called with and can run a hook.
class Target : public Ref {
 public:
  explicit Target(std::string name = "", std::vector<std::string>* log = nullptr)
      : name_(std::move(name)), log_(log) {}

  void tick(float elapsed) {
    ticks.push_back(elapsed);
    if (log_) log_->push_back(name_ + ".tick");
    if (onTick) onTick();
  }
  void tock(float elapsed) {
    tocks.push_back(elapsed);
    if (log_) log_->push_back(name_ + ".tock");
    if (onTock) onTock();
  }
  void update(float dt) {
    updates.push_back(dt);
    if (log_) log_->push_back(name_);
    if (onUpdate) onUpdate();
  }

  std::vector<float> ticks, tocks, updates;
  std::function<void()> onTick, onTock, onUpdate;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

const ScheduleSelector kTick = static_cast<ScheduleSelector>(&Target::tick);
const ScheduleSelector kTock = static_cast<ScheduleSelector>(&Target::tock);

class SchedulerTest : public ::testing::Test {
 protected:
  void TearDown() override { scheduler_->release(); }

  void frames(std::initializer_list<float> dts) {
    for (float dt : dts) scheduler_->update(dt);
  }

  Scheduler* scheduler_ = new Scheduler();
  std::vector<std::string> log_;
};

// ---- Timer firing rules -------------------------------------------------------------------------

TEST_F(SchedulerTest, TimerFiringRules) {
  struct Case {
    const char* what;
    float interval;
    unsigned int repeat;
    float delay;
    std::vector<float> frames;  // the first one is the silent first update
    std::vector<float> firedWith;
  };
  const Case cases[] = {
      {"fires with the accumulated time, not the last delta",
       1,
       kRepeatForever,
       0,
       {0.5f, 0.5f, 0.516f},
       {1.016f}},
      {"excess over the interval is dropped", 1, kRepeatForever, 0, {0.1f, 2.5f, 0.6f, 0.4f}, {2.5f, 1.0f}},
      {"interval 0 fires on every update after the first",
       0,
       kRepeatForever,
       0,
       {0.1f, 0.2f, 0.3f},
       {0.2f, 0.3f}},
      {"repeat 0 fires exactly once", 0.1f, 0, 0, {0, 0.1f, 0.1f, 0.1f}, {0.1f}},
      {"repeat 2 with a delay fires three times", 1, 2, 0.5f, {0, 0.5f, 1, 1, 1, 1}, {0.5f, 1, 1}},
      {"the delay's remainder counts towards the next firing", 1, 2, 0.5f, {0, 0.7f, 0.8f}, {0.7f, 1.0f}},
      {"a delayed run-forever timer switches to its interval",
       0.5f,
       kRepeatForever,
       2,
       {0, 1, 1, 0.5f, 0.5f},
       {2, 0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Target target;
    scheduler_->schedule(kTick, &target, c.interval, c.repeat, c.delay, false);
    for (float dt : c.frames) scheduler_->update(dt);
    ASSERT_EQ(target.ticks.size(), c.firedWith.size());
    for (std::size_t i = 0; i < c.firedWith.size(); ++i) EXPECT_NEAR(target.ticks[i], c.firedWith[i], 1e-5);
    scheduler_->unscheduleAllForTarget(&target);
  }
}

TEST_F(SchedulerTest, SchedulingTheSameSelectorAgainOnlyChangesTheInterval) {
  Target target;
  scheduler_->schedule(kTick, &target, 1, 1, 0, false);
  frames({0, 1});
  ASSERT_EQ(target.ticks.size(), 1u);
  // A second timer, or a reset count, would fire twice per frame or once too often.
  scheduler_->schedule(kTick, &target, 0.25f, kRepeatForever, 5, false);
  frames({0.25f, 0.25f, 0.25f});
  EXPECT_EQ(target.ticks.size(), 2u) << "repeat 1 still applies: two firings in all";
}

// ---- Pausing ------------------------------------------------------------------------------------

TEST_F(SchedulerTest, PausedTargetsSkipTimersAndUpdatesUntilResumed) {
  Target target;
  scheduler_->schedule(kTick, &target, 0, kRepeatForever, 0, true);
  // The target's entry exists and is paused: this argument is ignored.
  scheduler_->schedule(kTock, &target, 0, kRepeatForever, 0, false);
  scheduler_->scheduleUpdate(&target, 0, false);
  frames({0.1f, 0.1f});
  EXPECT_TRUE(target.ticks.empty());
  EXPECT_TRUE(target.tocks.empty());
  EXPECT_EQ(target.updates.size(), 2u);

  scheduler_->pauseTarget(&target);
  frames({0.1f});
  EXPECT_EQ(target.updates.size(), 2u);

  scheduler_->resumeTarget(&target);
  frames({0.1f, 0.1f});
  EXPECT_EQ(target.updates.size(), 4u);
  // The first update after resuming is the silent first update of both timers.
  EXPECT_EQ(target.ticks.size(), 1u);
  EXPECT_EQ(target.tocks.size(), 1u);
  scheduler_->unscheduleAllForTarget(&target);
}

// ---- Per-frame order ----------------------------------------------------------------------------

TEST_F(SchedulerTest, PerFrameUpdatesRunInPriorityThenRegistrationOrder) {
  Target zero("0", &log_), three("3", &log_), minusA("-5a", &log_), minusB("-5b", &log_), first("min", &log_),
      threeB("3b", &log_);
  scheduler_->scheduleUpdate(&zero, 0, false);
  scheduler_->scheduleUpdate(&three, 3, false);
  scheduler_->scheduleUpdate(&minusA, -5, false);
  scheduler_->scheduleUpdate(&minusB, -5, false);
  scheduler_->scheduleUpdate(&threeB, 3, false);
  scheduler_->scheduleUpdate(&first, INT_MIN, false);
  frames({0.016f});
  EXPECT_EQ(log_, (std::vector<std::string>{"min", "-5a", "-5b", "0", "3", "3b"}));

  // Outside an update a new priority moves the registration.
  scheduler_->scheduleUpdate(&zero, 4, false);
  log_.clear();
  frames({0.016f});
  EXPECT_EQ(log_, (std::vector<std::string>{"min", "-5a", "-5b", "3", "3b", "0"}));
  EXPECT_FLOAT_EQ(zero.updates.back(), 0.016f);
  scheduler_->unscheduleAll();
}

// ---- Changes from inside callbacks --------------------------------------------------------------

TEST_F(SchedulerTest, TimerThatUnschedulesItselfLetsTheOthersRun) {
  Target target("t", &log_);
  scheduler_->schedule(kTick, &target, 0, kRepeatForever, 0, false);
  scheduler_->schedule(kTock, &target, 0, kRepeatForever, 0, false);
  target.onTick = [&] { scheduler_->unschedule(kTick, &target); };
  frames({0, 0.1f, 0.1f});
  EXPECT_EQ(log_, (std::vector<std::string>{"t.tick", "t.tock", "t.tock"}));
  scheduler_->unscheduleAll();
}

TEST_F(SchedulerTest, TimerThatUnschedulesItsWholeTargetCompletes) {
  Target a("a", &log_), b("b", &log_);
  scheduler_->schedule(kTick, &a, 0, kRepeatForever, 0, false);
  scheduler_->schedule(kTock, &a, 0, kRepeatForever, 0, false);
  scheduler_->scheduleUpdate(&a, 0, false);
  scheduler_->schedule(kTick, &b, 0, kRepeatForever, 0, false);
  a.onTick = [&] { scheduler_->unscheduleAllForTarget(&a); };
  frames({0, 0.1f});
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "a", "a.tick", "b.tick"}));
  log_.clear();
  frames({0.1f});
  EXPECT_EQ(log_, (std::vector<std::string>{"b.tick"}));

  // The target can come back afterwards.
  a.onTick = nullptr;
  scheduler_->schedule(kTick, &a, 0, kRepeatForever, 0, false);
  frames({0.1f, 0.1f});
  EXPECT_EQ(a.ticks.size(), 2u);
  scheduler_->unscheduleAll();
}

TEST_F(SchedulerTest, LimitedTimerRescheduledFromItsOwnCallbackKeepsTheNewTimer) {
  Target target;
  int rescheduled = 0;
  target.onTick = [&] {
    if (rescheduled++ > 0) return;
    scheduler_->unschedule(kTick, &target);
    scheduler_->schedule(kTick, &target, 0.5f, 0, 0, false);
  };
  scheduler_->schedule(kTick, &target, 1, 0, 0, false);
  frames({0, 1});
  ASSERT_EQ(target.ticks.size(), 1u);
  // The new timer had its silent first update in the same frame (it was appended behind the old one).
  frames({0.5f, 0.5f});
  EXPECT_EQ(target.ticks.size(), 2u) << "the finished timer's cancel removed its replacement";
  scheduler_->unscheduleAll();
}

// What a node does when its own timer or update removes it from the scene and it is destroyed.
class SelfDestroying : public Ref {
 public:
  SelfDestroying(Scheduler* scheduler, int* destroyed) : scheduler_(scheduler), destroyed_(destroyed) {}
  ~SelfDestroying() override {
    scheduler_->unscheduleAllForTarget(this);
    ++*destroyed_;
  }
  void tick(float) { release(); }
  void update(float) { release(); }

 private:
  Scheduler* scheduler_;
  int* destroyed_;
};

TEST_F(SchedulerTest, TargetDestroyedByItsOwnCallback) {
  int destroyed = 0;
  Target survivor("survivor", &log_);
  auto* byTimer = new SelfDestroying(scheduler_, &destroyed);
  scheduler_->schedule(static_cast<ScheduleSelector>(&SelfDestroying::tick), byTimer, 0, 3, 0, false);
  scheduler_->schedule(static_cast<ScheduleSelector>(&SelfDestroying::update), byTimer, 0, 3, 0, false);
  auto* byUpdate = new SelfDestroying(scheduler_, &destroyed);
  scheduler_->scheduleUpdate(byUpdate, 0, false);
  scheduler_->scheduleUpdate(&survivor, 1, false);
  scheduler_->schedule(kTick, &survivor, 0, kRepeatForever, 0, false);
  frames({0, 0.1f, 0.1f});
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(log_,
            (std::vector<std::string>{"survivor", "survivor", "survivor.tick", "survivor", "survivor.tick"}));
  scheduler_->unscheduleAll();
}

TEST_F(SchedulerTest, CallbackMayRemoveTheTargetThatFollowsIt) {
  // Without reading ahead: the next entry is freed by the callback (ASan reports a use after free).
  Target a("a", &log_), b("b", &log_), c("c", &log_);
  scheduler_->schedule(kTick, &a, 0, kRepeatForever, 0, false);
  scheduler_->schedule(kTick, &b, 0, kRepeatForever, 0, false);
  scheduler_->schedule(kTick, &c, 0, kRepeatForever, 0, false);
  a.onTick = [&] { scheduler_->unscheduleAllForTarget(&b); };
  frames({0, 0.1f});
  EXPECT_EQ(log_, (std::vector<std::string>{"a.tick", "c.tick"}));

  // Removing everything from inside a callback is safe too.
  log_.clear();
  c.onTick = [&] { scheduler_->unscheduleAll(); };
  frames({0.1f, 0.1f});
  EXPECT_EQ(log_, (std::vector<std::string>{"a.tick", "c.tick"}));
}

TEST_F(SchedulerTest, PerFrameCallbacksChangingRegistrations) {
  Target a("a", &log_), b("b", &log_), c("c", &log_), late("late", &log_);
  scheduler_->scheduleUpdate(&a, 1, false);
  scheduler_->scheduleUpdate(&b, 2, false);
  scheduler_->scheduleUpdate(&c, 3, false);
  bool aDone = false;
  a.onUpdate = [&] {
    if (aDone) return;
    aDone = true;
    scheduler_->unscheduleUpdate(&b);           // not called later in this frame
    scheduler_->scheduleUpdate(&c, -1, false);  // keeps its priority while the update runs
    scheduler_->scheduleUpdate(&late, 10, false);
    scheduler_->unscheduleUpdate(&a);  // itself
  };
  frames({0.1f});
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "c", "late"}));
  log_.clear();
  frames({0.1f});
  EXPECT_EQ(log_, (std::vector<std::string>{"c", "late"}));

  // Unscheduled during an update and registered again in the same frame: it stays.
  bool cDone = false;
  c.onUpdate = [&] {
    if (cDone) return;
    cDone = true;
    scheduler_->unscheduleUpdate(&late);
    scheduler_->scheduleUpdate(&late, 10, false);
  };
  log_.clear();
  frames({0.1f, 0.1f});
  EXPECT_EQ(log_, (std::vector<std::string>{"c", "late", "c", "late"}));
  scheduler_->unscheduleAll();
}

TEST_F(SchedulerTest, EntryRegisteredRightAfterTheRunningOneWaitsForTheNextFrame) {
  // a is the last entry of the zero list when its first call registers b behind it: the walk has already
  // taken a's successor (none), so b first runs in the following frame.
  Target a("a", &log_), b("b", &log_);
  scheduler_->scheduleUpdate(&a, 0, false);
  bool registered = false;
  a.onUpdate = [&] {
    if (registered) return;
    registered = true;
    scheduler_->scheduleUpdate(&b, 0, false);
  };
  frames({0.1f, 0.1f});
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "a", "b"}));
  scheduler_->unscheduleAll();
}

TEST_F(SchedulerTest, TimerScheduledAfterClearingItsOwnTargetStartsNextFrame) {
  // The tick clears its whole target and schedules a new timer: the running loop has passed the only
  // place, so the new timer has its silent first update in the next frame and fires in the one after.
  Target target("t", &log_);
  bool cleared = false;
  target.onTick = [&] {
    if (cleared) return;
    cleared = true;
    scheduler_->unscheduleAllForTarget(&target);
    scheduler_->schedule(kTock, &target, 0, kRepeatForever, 0, false);
  };
  scheduler_->schedule(kTick, &target, 0, kRepeatForever, 0, false);
  frames({0, 0.1f, 0.1f});
  EXPECT_EQ(log_, (std::vector<std::string>{"t.tick"}));
  frames({0.1f});
  EXPECT_EQ(log_, (std::vector<std::string>{"t.tick", "t.tock"}));
  scheduler_->unscheduleAll();
}

TEST_F(SchedulerTest, UnscheduleAllWithMinPriority) {
  Target low("low", &log_), zero("zero", &log_), mid("mid", &log_), high("high", &log_),
      timed("timed", &log_);
  scheduler_->scheduleUpdate(&low, -3, false);
  scheduler_->scheduleUpdate(&zero, 0, false);
  scheduler_->scheduleUpdate(&mid, 2, false);
  scheduler_->scheduleUpdate(&high, 5, false);
  // A target with timers loses its per-frame registration whatever its priority.
  scheduler_->scheduleUpdate(&timed, -10, false);
  scheduler_->schedule(kTick, &timed, 0, kRepeatForever, 0, false);
  scheduler_->unscheduleAllWithMinPriority(1);
  frames({0.1f, 0.1f});
  EXPECT_EQ(log_, (std::vector<std::string>{"low", "zero", "low", "zero"}));

  scheduler_->unscheduleAllWithMinPriority(-3);
  log_.clear();
  frames({0.1f});
  EXPECT_TRUE(log_.empty());
}

// ---- Script handler entries ----------------------------------------------------------------------

TEST_F(SchedulerTest, ScriptHandlerEntriesRunAfterTimersLastFirstUntilMarkedOrUnscheduled) {
  test::ScopedScriptEngine engine(0);
  engine->onPost = [this](const test::RecordingScriptEngine::Posted& p) {
    log_.push_back("script " + std::to_string(p.handler));
  };
  Target target("timer", &log_);
  scheduler_->schedule(kTick, &target, 0, kRepeatForever, 0, false);
  ScriptHandlerEntry* entries[4];
  {
    AutoreleasePool pool("entries");
    entries[0] = ScriptHandlerEntry::create(1, 0, false);
    entries[1] = ScriptHandlerEntry::create(2, 0.25f, false);
    entries[2] = ScriptHandlerEntry::create(3, 0, true);
    entries[3] = ScriptHandlerEntry::create(4, 0, false);
    for (ScriptHandlerEntry* entry : entries) {
      entry->retain();  // ours, to see the scheduler let go
      scheduler_->addScriptHandlerEntry(entry);
    }
  }
  frames({0});  // every timer's silent first update
  EXPECT_TRUE(log_.empty());
  frames({0.125f});
  EXPECT_EQ(log_, (std::vector<std::string>{"timer.tick", "script 4", "script 1"}));
  log_.clear();
  entries[3]->markForDeletion();
  entries[2]->setPaused(false);
  frames({0.125f});  // the entry paused until now starts its clock
  EXPECT_EQ(log_, (std::vector<std::string>{"timer.tick", "script 2", "script 1"}));
  EXPECT_EQ(entries[3]->getReferenceCount(), 1u);
  // A timed entry hears the time since it last ran, as a timer does; no node is updated.
  ASSERT_GE(engine->posted.size(), 2u);
  const test::RecordingScriptEngine::Posted timed = engine->posted[engine->posted.size() - 2];
  EXPECT_EQ(timed.kind, ScriptEventKind::Schedule);
  EXPECT_FLOAT_EQ(timed.elapsed, 0.25f);
  EXPECT_EQ(timed.node, nullptr);
  log_.clear();
  frames({0.125f});
  EXPECT_EQ(log_, (std::vector<std::string>{"timer.tick", "script 3", "script 1"}));

  // Unscheduling everything, whatever the priority, lets every entry go.
  scheduler_->unscheduleAllWithMinPriority(INT_MAX);
  for (ScriptHandlerEntry* entry : {entries[0], entries[1], entries[2]})
    EXPECT_EQ(entry->getReferenceCount(), 1u);
  log_.clear();
  frames({0.125f});
  EXPECT_TRUE(log_.empty());
  for (ScriptHandlerEntry* entry : entries) entry->release();
}

// ---- Functions from other threads ---------------------------------------------------------------

TEST_F(SchedulerTest, PostedFunctionsRunAfterTimersAndQueueingFromThemWaits) {
  Target target("timer", &log_);
  scheduler_->schedule(kTick, &target, 0, kRepeatForever, 0, false);
  scheduler_->performInMainThread([&] {
    log_.push_back("posted");
    scheduler_->performInMainThread([&] { log_.push_back("posted later"); });
  });
  frames({0});  // the timer's silent first update
  EXPECT_EQ(log_, (std::vector<std::string>{"posted"}));
  frames({0.1f});
  EXPECT_EQ(log_, (std::vector<std::string>{"posted", "timer.tick", "posted later"}));
  scheduler_->unscheduleAll();
}

TEST_F(SchedulerTest, FunctionsPostedFromManyThreadsRunOnceEach) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 500;
  std::vector<int> ran(kThreads * kPerThread, 0);  // touched only by the updating thread
  std::atomic<int> finishedThreads{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i)
        scheduler_->performInMainThread([&ran, index = t * kPerThread + i] { ++ran[index]; });
      finishedThreads.fetch_add(1);
    });
  }
  // Frames run while the other threads post.
  while (finishedThreads.load() < kThreads) scheduler_->update(0.016f);
  for (auto& thread : threads) thread.join();
  scheduler_->update(0.016f);
  for (std::size_t i = 0; i < ran.size(); ++i) ASSERT_EQ(ran[i], 1) << "function " << i;
}

}  // namespace
}  // namespace mirelo
