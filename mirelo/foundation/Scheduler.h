#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "mirelo/foundation/Ref.h"
#include "mirelo/foundation/ScriptHandlerEntry.h"
#include "mirelo/foundation/Timer.h"
#include "mirelo/foundation/TimerTargetSelector.h"
#include "mirelo/foundation/Vector.h"

namespace mirelo {

// A callable that takes the frame's delta time.
using UpdateCallback = std::function<void(float)>;

struct UpdateListEntry;
struct UpdateHashEntry;
struct TimerHashEntry;

// Runs time-driven callbacks once per frame on the main thread, keyed by target object:
// per-frame updates in ascending priority, then timers, then functions posted from other threads.
// Targets are not retained; a target must unschedule itself before it goes.
//
// Callbacks may schedule and unschedule anything, themselves included: removals while `update`
// runs are deferred, and iteration never reads past the entry whose callback is running.
class Scheduler : public Ref {
 public:
  Scheduler();
  ~Scheduler() override;

  float getTimeScale() const { return timeScale_; }

  // Adds a timer calling target's selector, or, when that selector already has a timer on the target,
  // only changes its interval. `paused` applies only when the target has no timers yet.
  void schedule(ScheduleSelector selector, Ref* target, float interval, unsigned int repeat, float delay,
                bool paused);
  // A timer that repeats for ever, without a delay.
  void schedule(ScheduleSelector selector, Ref* target, float interval, bool paused);
  void unschedule(ScheduleSelector selector, Ref* target);

  // Registers the target's per-frame callback at a priority; a target has at most one. A priority
  // cannot change while `update` runs: the registration then keeps its old one.
  void schedulePerFrame(UpdateCallback callback, void* target, int priority, bool paused);
  // Per-frame registration of target->update(dt).
  template <typename T>
  void scheduleUpdate(T* target, int priority, bool paused) {
    schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
  }
  void unscheduleUpdate(void* target);

  // Every timer and the per-frame registration of the target.
  void unscheduleAllForTarget(void* target);
  // Every timer of every target, per-frame registrations from the given priority up, and every script
  // handler entry.
  void unscheduleAllWithMinPriority(int minPriority);
  void unscheduleAll() { unscheduleAllWithMinPriority(INT_MIN); }

  // Runs a script binding's function on the scheduler, after the timers, until the entry is marked for
  // deletion (retained until then).
  void addScriptHandlerEntry(ScriptHandlerEntry* entry);

  void pauseTarget(void* target);
  void resumeTarget(void* target);

  // Queues a function to run on the main thread at the end of the next update. Any thread may call it.
  void performInMainThread(std::function<void()> function);

  // One frame of dt seconds.
  void update(float dt);

 private:
  friend class TimerTargetSelector;

  // Removes one timer object, wherever it is in its target's array.
  void unscheduleTimer(Timer* timer);
  void removeTimerAt(TimerHashEntry* entry, std::int64_t index);
  void removeTimerEntry(TimerHashEntry* entry);
  void removeUpdateEntry(UpdateListEntry* entry);
  void appendUpdate(UpdateListEntry** list, UpdateCallback callback, void* target, bool paused);
  void insertUpdateByPriority(UpdateListEntry** list, UpdateCallback callback, void* target, int priority,
                              bool paused);
  void addUpdateHashEntry(UpdateListEntry** list, UpdateListEntry* entry);
  void runUpdateList(UpdateListEntry* list, float dt);
  void purgeMarkedEntries(UpdateListEntry** list);

  float timeScale_ = 1.0f;
  UpdateListEntry* updatesNegList_ = nullptr;
  UpdateListEntry* updates0List_ = nullptr;
  UpdateListEntry* updatesPosList_ = nullptr;
  UpdateHashEntry* hashForUpdates_ = nullptr;
  TimerHashEntry* hashForTimers_ = nullptr;
  TimerHashEntry* currentTarget_ = nullptr;
  bool currentTargetSalvaged_ = false;
  bool updateHashLocked_ = false;
  Vector<ScriptHandlerEntry*> scriptHandlerEntries_;

  std::vector<std::function<void()>> functionsToPerform_;
  // Kept equal to functionsToPerform_.size() under the mutex, so that `update` can look for posted
  // functions without taking the lock every frame.
  std::atomic<std::size_t> functionCount_{0};
  std::mutex performMutex_;
};

}  // namespace mirelo
