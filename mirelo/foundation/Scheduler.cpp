/*
 * Runs per-frame callbacks and interval timers for arbitrary targets, then script handlers, then
 * functions queued from other threads. Per-frame callbacks sit in three doubly linked lists split
 * by the sign of their priority, each entry also reachable by target through a hash that records
 * which list holds it. Timers are grouped per target in a second hash whose entries own a
 * RefArray. update visits the negative, zero and positive lists, then each unpaused target's
 * timers, then purges marked entries, then runs script handlers and the queue. While update walks,
 * removals only mark entries or leave them to update, which finishes the work once it is past
 * them.
 */
#include "mirelo/foundation/Scheduler.h"

#include <cstdlib>
#include <new>
#include <utility>

#include <uthash.h>
#include <utlist.h>

#include "mirelo/foundation/RefArray.h"

namespace mirelo {

// A target's single per-frame registration; markedForDeletion stands in for unlinking while update
// walks the lists.
struct UpdateListEntry {
  UpdateListEntry* prev = nullptr;
  UpdateListEntry* next = nullptr;
  UpdateCallback callback;
  void* target = nullptr;
  int priority = 0;
  bool paused = false;
  bool markedForDeletion = false;
};

// Indexes a target's list entry and remembers which list head holds it, so removal unlinks it from
// the right list.
struct UpdateHashEntry {
  UpdateListEntry** list;
  UpdateListEntry* entry;
  void* target;
  UT_hash_handle hh;
};

// A target's timers plus what update needs to survive removals made from inside a timer callback.
struct TimerHashEntry {
  RefArray* timers;
  void* target;
  // Index of the timer being run; a removal at or before it moves it back, so the loop goes on with
  // the timer that followed.
  std::int64_t timerIndex;
  Timer* currentTimer;
  bool currentTimerSalvaged;
  bool paused;
  UT_hash_handle hh;
};

namespace {

constexpr std::size_t kScriptHandlerRoom = 20;
constexpr std::size_t kFunctionQueueRoom = 30;
constexpr std::int64_t kTimersPerTarget = 10;

// The per-target tables cannot work without their memory; the process ends as for a bucket array.
template <typename T>
T* allocateZeroed() {
  // Zeroed memory starts a new entry with null timers, index 0 and all flags false, which schedule
  // relies on.
  void* p = std::calloc(1, sizeof(T));
  if (!p) std::exit(-1);
  return static_cast<T*>(p);
}

RefArray* createTimerArray() {
  RefArray* array = RefArray::create(kTimersPerTarget);
  if (!array) std::exit(-1);
  return array;
}

// schedule is the only place in this file that appends to a timer array, and it appends
// TimerTargetSelector objects.
TimerTargetSelector* timerAt(const TimerHashEntry* entry, std::int64_t index) {
  return static_cast<TimerTargetSelector*>(entry->timers->getObjectAt(index));
}

}  // namespace

Scheduler::Scheduler() {
  scriptHandlerEntries_.reserve(kScriptHandlerRoom);
  functionsToPerform_.reserve(kFunctionQueueRoom);
}

Scheduler::~Scheduler() {
  unscheduleAll();
}

// ---- Timers -------------------------------------------------------------------------------------

void Scheduler::schedule(ScheduleSelector selector, Ref* target, float interval, bool paused) {
  schedule(selector, target, interval, kRepeatForever, 0.0f, paused);
}

void Scheduler::schedule(ScheduleSelector selector, Ref* target, float interval, unsigned int repeat,
                         float delay, bool paused) {
  if (!selector || !target) return;
  void* key = target;
  TimerHashEntry* entry = nullptr;
  HASH_FIND_PTR(hashForTimers_, &key, entry);
  if (!entry) {
    entry = allocateZeroed<TimerHashEntry>();
    entry->target = key;
    HASH_ADD_PTR(hashForTimers_, target, entry);
    // Only a new entry takes the paused state: the target's existing timers decide otherwise.
    entry->paused = paused;
  }

  if (!entry->timers) {
    entry->timers = createTimerArray();
  } else {
    for (std::int64_t i = 0; i < entry->timers->getCount(); ++i) {
      TimerTargetSelector* timer = timerAt(entry, i);
      // A selector already scheduled for this target is not added twice: only its interval
      // changes, and repeat, delay and paused are ignored.
      if (timer && timer->getSelector() == selector) {
        timer->setInterval(interval);
        return;
      }
    }
    // Growing before the timer is made means the append below never needs to grow.
    if (!entry->timers->ensureExtraCapacity(1)) std::exit(-1);
  }

  auto* timer = new (std::nothrow) TimerTargetSelector();
  if (!timer) return;
  timer->initWithSelector(this, selector, target, interval, repeat, delay);
  if (!entry->timers->append(timer)) std::exit(-1);
  // The array's reference is the only one.
  timer->release();
}

void Scheduler::unschedule(ScheduleSelector selector, Ref* target) {
  if (!selector || !target) return;
  void* key = target;
  TimerHashEntry* entry = nullptr;
  HASH_FIND_PTR(hashForTimers_, &key, entry);
  if (!entry || !entry->timers) return;
  for (std::int64_t i = 0; i < entry->timers->getCount(); ++i) {
    if (timerAt(entry, i)->getSelector() == selector) {
      removeTimerAt(entry, i);
      return;
    }
  }
}

void Scheduler::unscheduleTimer(Timer* timer) {
  auto* selectorTimer = static_cast<TimerTargetSelector*>(timer);
  void* key = selectorTimer->getTarget();
  TimerHashEntry* entry = nullptr;
  HASH_FIND_PTR(hashForTimers_, &key, entry);
  if (!entry || !entry->timers) return;
  const std::int64_t index = entry->timers->indexOf(timer);
  // Not there: already unscheduled by its own callback.
  if (index >= 0) removeTimerAt(entry, index);
}

void Scheduler::removeTimerAt(TimerHashEntry* entry, std::int64_t index) {
  Timer* timer = timerAt(entry, index);
  // The flag makes the extra retain happen once even if the running timer is removed again in the
  // same callback; update drops it afterwards.
  if (timer == entry->currentTimer && !entry->currentTimerSalvaged) {
    // Running right now: keep it alive until its update returns.
    timer->retain();
    entry->currentTimerSalvaged = true;
  }
  entry->timers->removeAt(index, true);
  // Example: update is at index 3 and the callback removes index 1; timerIndex becomes 2, the
  // loop's increment makes it 3, which now holds the timer that was at 4.
  if (entry->timerIndex >= index) entry->timerIndex--;

  // An emptied target is freed at once unless update is inside it; then currentTargetSalvaged_
  // leaves the free to update after its timer loop.
  if (entry->timers->getCount() == 0) {
    if (currentTarget_ == entry) {
      currentTargetSalvaged_ = true;
    } else {
      removeTimerEntry(entry);
    }
  }
}

// The array is destroyed first, releasing any timers left; the entry is unhooked before it is
// freed because HASH_DEL reads its handle.
void Scheduler::removeTimerEntry(TimerHashEntry* entry) {
  RefArray::destroy(&entry->timers);
  HASH_DEL(hashForTimers_, entry);
  std::free(entry);
}

// ---- Per-frame updates --------------------------------------------------------------------------

void Scheduler::schedulePerFrame(UpdateCallback callback, void* target, int priority, bool paused) {
  if (!target || !callback) return;
  UpdateHashEntry* hashElement = nullptr;
  HASH_FIND_PTR(hashForUpdates_, &target, hashElement);
  // Same priority, or any call during update, only revives the existing entry and sets its paused
  // state; during update a new priority does not take effect.
  if (hashElement) {
    if (hashElement->entry->priority == priority || updateHashLocked_) {
      hashElement->entry->markedForDeletion = false;
      hashElement->entry->paused = paused;
      return;
    }
    unscheduleUpdate(target);
  }

  // The sign of the priority picks the list; the zero list needs no ordering, so it simply
  // appends.
  if (priority == 0) {
    appendUpdate(&updates0List_, std::move(callback), target, paused);
  } else if (priority < 0) {
    insertUpdateByPriority(&updatesNegList_, std::move(callback), target, priority, paused);
  } else {
    insertUpdateByPriority(&updatesPosList_, std::move(callback), target, priority, paused);
  }
}

void Scheduler::appendUpdate(UpdateListEntry** list, UpdateCallback callback, void* target, bool paused) {
  auto* entry = new UpdateListEntry();
  entry->callback = std::move(callback);
  entry->target = target;
  entry->paused = paused;
  DL_APPEND(*list, entry);
  addUpdateHashEntry(list, entry);
}

void Scheduler::insertUpdateByPriority(UpdateListEntry** list, UpdateCallback callback, void* target,
                                       int priority, bool paused) {
  auto* entry = new UpdateListEntry();
  entry->callback = std::move(callback);
  entry->target = target;
  entry->priority = priority;
  entry->paused = paused;
  // Before the first entry of a higher priority, so equal priorities run in registration order.
  UpdateListEntry* successor = *list;
  while (successor && successor->priority <= priority) successor = successor->next;
  // Example: priorities -5, -3, -3, -1 and a new -3; the walk passes the first three and stops at
  // -1, so the new entry goes fourth.
  if (successor) {
    DL_PREPEND_ELEM(*list, successor, entry);
  } else {
    DL_APPEND(*list, entry);
  }
  addUpdateHashEntry(list, entry);
}

void Scheduler::addUpdateHashEntry(UpdateListEntry** list, UpdateListEntry* entry) {
  auto* hashElement = allocateZeroed<UpdateHashEntry>();
  hashElement->list = list;
  hashElement->entry = entry;
  hashElement->target = entry->target;
  HASH_ADD_PTR(hashForUpdates_, target, hashElement);
}

void Scheduler::unscheduleUpdate(void* target) {
  if (!target) return;
  UpdateHashEntry* hashElement = nullptr;
  HASH_FIND_PTR(hashForUpdates_, &target, hashElement);
  if (!hashElement) return;
  // update is walking the lists, so the entry is only marked, and update frees it after the timers
  // have run.
  if (updateHashLocked_) {
    hashElement->entry->markedForDeletion = true;
  } else {
    removeUpdateEntry(hashElement->entry);
  }
}

void Scheduler::removeUpdateEntry(UpdateListEntry* entry) {
  UpdateHashEntry* hashElement = nullptr;
  HASH_FIND_PTR(hashForUpdates_, &entry->target, hashElement);
  if (hashElement) {
    DL_DELETE(*hashElement->list, entry);
    HASH_DEL(hashForUpdates_, hashElement);
    std::free(hashElement);
  }
  // Unlinked before its callback is destroyed: the callable's own destruction may call back in.
  delete entry;
}

// ---- Whole targets ------------------------------------------------------------------------------

void Scheduler::unscheduleAllForTarget(void* target) {
  if (!target) return;
  TimerHashEntry* entry = nullptr;
  HASH_FIND_PTR(hashForTimers_, &target, entry);
  if (entry) {
    // Retains the running timer before removeAll so its release cannot delete it mid-callback;
    // contains and the flag skip a timer an earlier removal already took out and salvaged.
    if (entry->currentTimer && entry->timers->contains(entry->currentTimer) && !entry->currentTimerSalvaged) {
      entry->currentTimer->retain();
      entry->currentTimerSalvaged = true;
    }
    entry->timers->removeAll();
    if (currentTarget_ == entry) {
      currentTargetSalvaged_ = true;
    } else {
      removeTimerEntry(entry);
    }
  }
  unscheduleUpdate(target);
}

void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
  // Targets are collected first: each removal may change the tables being walked.
  std::vector<void*> targets;
  for (TimerHashEntry* entry = hashForTimers_; entry; entry = static_cast<TimerHashEntry*>(entry->hh.next)) {
    targets.push_back(entry->target);
  }
  // Timers go for every target whatever minPriority is; only per-frame entries are filtered.
  for (void* target : targets) unscheduleAllForTarget(target);

  targets.clear();
  // Example: minPriority -2 collects -2 and -1 from the negative list, all of the zero list and
  // every positive entry.
  if (minPriority < 0) {
    for (UpdateListEntry* e = updatesNegList_; e; e = e->next) {
      if (e->priority >= minPriority) targets.push_back(e->target);
    }
  }
  if (minPriority <= 0) {
    for (UpdateListEntry* e = updates0List_; e; e = e->next) targets.push_back(e->target);
  }
  for (UpdateListEntry* e = updatesPosList_; e; e = e->next) {
    if (e->priority >= minPriority) targets.push_back(e->target);
  }
  for (void* target : targets) unscheduleUpdate(target);

  scriptHandlerEntries_.clear();
}

void Scheduler::addScriptHandlerEntry(ScriptHandlerEntry* entry) {
  if (entry) scriptHandlerEntries_.pushBack(entry);
}

void Scheduler::pauseTarget(void* target) {
  if (!target) return;
  TimerHashEntry* timers = nullptr;
  HASH_FIND_PTR(hashForTimers_, &target, timers);
  if (timers) timers->paused = true;
  UpdateHashEntry* updates = nullptr;
  HASH_FIND_PTR(hashForUpdates_, &target, updates);
  if (updates) updates->entry->paused = true;
}

void Scheduler::resumeTarget(void* target) {
  if (!target) return;
  TimerHashEntry* timers = nullptr;
  HASH_FIND_PTR(hashForTimers_, &target, timers);
  if (timers) timers->paused = false;
  UpdateHashEntry* updates = nullptr;
  HASH_FIND_PTR(hashForUpdates_, &target, updates);
  if (updates) updates->entry->paused = false;
}

// ---- Other threads ------------------------------------------------------------------------------

void Scheduler::performInMainThread(std::function<void()> function) {
  // Any thread may queue; the mutex guards the vector, and the count stored with release lets
  // update skip the lock when nothing waits.
  std::lock_guard<std::mutex> lock(performMutex_);
  functionsToPerform_.push_back(std::move(function));
  functionCount_.store(functionsToPerform_.size(), std::memory_order_release);
}

// ---- The frame ----------------------------------------------------------------------------------

void Scheduler::runUpdateList(UpdateListEntry* list, float dt) {
  // The successor is taken before the callback runs, so an entry that the callback registers right
  // after this one waits for the next frame. Nothing is unlinked while the table is locked (removals
  // only mark), so the successor taken stays valid through the callback.
  for (UpdateListEntry* entry = list; entry;) {
    UpdateListEntry* next = entry->next;
    if (!entry->paused && !entry->markedForDeletion) entry->callback(dt);
    entry = next;
  }
}

void Scheduler::purgeMarkedEntries(UpdateListEntry** list) {
  for (UpdateListEntry* entry = *list; entry;) {
    UpdateListEntry* next = entry->next;
    if (entry->markedForDeletion) removeUpdateEntry(entry);
    entry = next;
  }
}

void Scheduler::update(float dt) {
  // Set first so registrations and removals made inside callbacks mark entries instead of
  // relinking the lists being walked.
  updateHashLocked_ = true;
  // Example: timeScale_ 0.5 turns a 0.016 s frame into 0.008 s for every callback, timer and
  // script handler below.
  if (timeScale_ != 1.0f) dt *= timeScale_;

  runUpdateList(updatesNegList_, dt);
  runUpdateList(updates0List_, dt);
  runUpdateList(updatesPosList_, dt);

  for (TimerHashEntry* entry = hashForTimers_; entry;) {
    currentTarget_ = entry;
    currentTargetSalvaged_ = false;
    if (!entry->paused) {
      // The count is reread each round, so a timer appended by a callback runs in this same frame.
      for (entry->timerIndex = 0; entry->timerIndex < entry->timers->getCount(); ++entry->timerIndex) {
        entry->currentTimer = timerAt(entry, entry->timerIndex);
        entry->currentTimerSalvaged = false;
        entry->currentTimer->update(dt);
        // Drops the retain taken when the running timer was removed during its own update.
        if (entry->currentTimerSalvaged) entry->currentTimer->release();
        entry->currentTimer = nullptr;
      }
    }
    // Only now, after the callbacks: they may have removed the entry that followed.
    auto* next = static_cast<TimerHashEntry*>(entry->hh.next);
    // The count is checked again because a callback may have scheduled a new timer for this target
    // after emptying it.
    if (currentTargetSalvaged_ && entry->timers->getCount() == 0) removeTimerEntry(entry);
    entry = next;
  }

  purgeMarkedEntries(&updatesNegList_);
  purgeMarkedEntries(&updates0List_);
  purgeMarkedEntries(&updatesPosList_);

  // Cleared before script handlers and queued functions, so their registrations link straight into
  // the lists.
  updateHashLocked_ = false;
  currentTarget_ = nullptr;

  // Last to first. A script function may add or drop entries: the index is checked against the list as it
  // is now, and the entry is kept alive while its function runs.
  for (std::size_t i = scriptHandlerEntries_.size(); i-- > 0;) {
    if (i >= scriptHandlerEntries_.size()) continue;
    ScriptHandlerEntry* entry = scriptHandlerEntries_.at(i);
    if (entry->isMarkedForDeletion()) {
      scriptHandlerEntries_.erase(i);
    } else if (!entry->isPaused()) {
      entry->retain();
      entry->getTimer()->update(dt);
      entry->release();
    }
  }

  if (functionCount_.load(std::memory_order_acquire) > 0) {
    std::vector<std::function<void()>> functions;
    {
      std::lock_guard<std::mutex> lock(performMutex_);
      // Swapped under the lock and run outside it, so other threads can keep queuing and a
      // function may queue another without deadlocking.
      functions.swap(functionsToPerform_);
      // swap left the member with the empty vector's storage, so room is reserved again.
      functionsToPerform_.reserve(kFunctionQueueRoom);
      functionCount_.store(0, std::memory_order_release);
    }
    // Functions queued by these wait for the next frame.
    for (auto& function : functions) function();
  }
}

}  // namespace mirelo
