/*
 * Keeps a uthash table of per-target entries, each holding a retained target, an array of that
 * target's actions, and the state update needs to step those actions while they are added, removed
 * or finished mid-step. update walks the table and marks the entry and the action it is stepping
 * as current. Removals that reach the current action or the current entry only retain the action
 * or set a salvage flag, and update releases the action or deletes the emptied entry once the step
 * has returned. Entries are created on the first addAction for a target and deleted, releasing the
 * target, when their array empties. Targets paused before they had an entry wait in a separate set
 * and pass that paused state to the entry made for them later.
 */
#include "mirelo/scene/ActionManager.h"

#include <cstdlib>

#include <uthash.h>

#include "mirelo/foundation/RefArray.h"
#include "mirelo/scene/Action.h"
#include "mirelo/scene/Node.h"

namespace mirelo {

// One per target that has actions. Zero-filled when allocated.
struct ActionTargetEntry {
  // Null until the first addAction for this target, which creates it with room for 4.
  RefArray* actions;
  Node* target;  // retained; also the hash key
  // Index of the action update is stepping. removeActionAt lowers it when an element at or before
  // it goes, so the loop's increment lands on the next unvisited action: stepping index 2 and
  // removing index 1 gives 1, then 2, which now holds what was at 3.
  std::int64_t actionIndex;
  Action* currentAction;
  // Set when currentAction was removed during its own step and retained here; update then releases
  // it, and the flag stops a second retain.
  bool currentActionSalvaged;
  bool paused;
  UT_hash_handle hh;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
  // next is read first because removeAllActionsFromTarget frees this entry.
  for (ActionTargetEntry* entry = targets_; entry != nullptr;) {
    ActionTargetEntry* next = static_cast<ActionTargetEntry*>(entry->hh.next);
    removeAllActionsFromTarget(entry->target);
    entry = next;
  }
}

ActionTargetEntry* ActionManager::findEntry(const Node* target) const {
  ActionTargetEntry* entry = nullptr;
  // The key is the pointer value of target, not anything in the node.
  HASH_FIND_PTR(targets_, &target, entry);
  return entry;
}

ActionTargetEntry* ActionManager::createEntry(Node* target, bool paused) {
  // calloc zero-fills, so the array, index, current action and flags start null, 0 and false;
  // allocation failure ends the process.
  auto* entry = static_cast<ActionTargetEntry*>(std::calloc(1, sizeof(ActionTargetEntry)));
  if (entry == nullptr) std::exit(-1);
  entry->paused = paused;
  entry->target = target;
  // Held for as long as the entry exists; deleteTargetEntry releases it.
  target->retain();
  HASH_ADD_PTR(targets_, target, entry);
  return entry;
}

bool ActionManager::isHeld(const Action* action) const {
  // A running action's original target names the entry that would hold it.
  const ActionTargetEntry* entry = findEntry(action->getOriginalTarget());
  return entry != nullptr && entry->actions != nullptr && entry->actions->contains(action);
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (action == nullptr || target == nullptr) return;
  // One action object has one target field: stepping it twice a frame, or on a second target,
  // would corrupt both runs.
  if (isHeld(action)) return;

  ActionTargetEntry* entry = findEntry(target);
  if (entry == nullptr) {
    // erase returns 1 when the target had been paused without an entry; the new entry takes over
    // that state, so the set no longer needs it.
    const bool pausedBefore = pausedWithoutEntry_.erase(target) > 0;
    // Either the caller's flag or the earlier pause leaves the target paused.
    entry = createEntry(target, paused || pausedBefore);
  }
  if (entry->actions == nullptr) {
    entry->actions = RefArray::create(4);
    if (entry->actions == nullptr) std::exit(-1);
  }
  // A failed append ends the process, so the action is never started without being held.
  if (!entry->actions->append(action)) std::exit(-1);
  action->startWithTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  if (target == nullptr) return;
  // Forgets an earlier pause, so actions added later run unless paused again.
  pausedWithoutEntry_.erase(target);
  ActionTargetEntry* entry = findEntry(target);
  if (entry == nullptr) return;

  // If the action being stepped is among those cleared, it is retained so the clearing cannot free
  // it mid-step; update releases it after the step returns.
  if (entry->currentAction != nullptr && entry->actions->contains(entry->currentAction) &&
      !entry->currentActionSalvaged) {
    entry->currentAction->retain();
    entry->currentActionSalvaged = true;
  }
  entry->actions->removeAll();
  // update is walking this entry, so it is only flagged; update deletes it after the walk if it is
  // still empty.
  if (currentTarget_ == entry) {
    currentTargetSalvaged_ = true;
  } else {
    deleteTargetEntry(entry);
  }
}

void ActionManager::removeAction(Action* action) {
  if (action == nullptr) return;
  // Looked up by the original target, so an action is found only under the target it was started
  // on.
  ActionTargetEntry* entry = findEntry(action->getOriginalTarget());
  if (entry == nullptr || entry->actions == nullptr) return;
  // A negative index means the action is not held, and nothing is removed.
  const std::int64_t index = entry->actions->indexOf(action);
  if (index >= 0) removeActionAt(index, entry);
}

void ActionManager::removeActionByTag(int32_t tag, Node* target) {
  ActionTargetEntry* entry = findEntry(target);
  if (entry == nullptr || entry->actions == nullptr) return;
  const std::int64_t count = entry->actions->getCount();
  for (std::int64_t i = 0; i < count; ++i) {
    auto* action = static_cast<Action*>(entry->actions->getObjectAt(i));
    // Only the first match goes. The loop must stop here because removeActionAt shifts the array
    // and may free the entry, leaving count and entry stale.
    if (action->getTag() == tag && action->getOriginalTarget() == target) {
      removeActionAt(i, entry);
      break;
    }
  }
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  const ActionTargetEntry* entry = findEntry(target);
  // 0 for a target that has no entry.
  return entry != nullptr && entry->actions != nullptr ? static_cast<std::size_t>(entry->actions->getCount())
                                                       : 0;
}

void ActionManager::pauseTarget(Node* target) {
  if (target == nullptr) return;
  ActionTargetEntry* entry = findEntry(target);
  if (entry != nullptr) {
    entry->paused = true;
  } else {
    // The target is not retained while it waits in the set.
    pausedWithoutEntry_.insert(target);
  }
}

void ActionManager::resumeTarget(Node* target) {
  if (target == nullptr) return;
  // Cleared from the set too, so actions added later start unpaused.
  pausedWithoutEntry_.erase(target);
  ActionTargetEntry* entry = findEntry(target);
  if (entry != nullptr) entry->paused = false;
}

void ActionManager::removeActionAt(std::int64_t index, ActionTargetEntry* entry) {
  auto* action = static_cast<Action*>(entry->actions->getObjectAt(index));
  // Same deferral as in removeAllActionsFromTarget: the stepped action outlives its removal until
  // the step returns.
  if (action == entry->currentAction && !entry->currentActionSalvaged) {
    // Removed during its own step: keep it alive until the step returns.
    entry->currentAction->retain();
    entry->currentActionSalvaged = true;
  }
  entry->actions->removeAt(index, true);
  if (entry->actionIndex >= index) entry->actionIndex--;

  // An empty entry is deleted at once unless update is walking it, in which case update deletes it
  // after the walk.
  if (entry->actions->getCount() == 0) {
    if (currentTarget_ == entry) {
      currentTargetSalvaged_ = true;
    } else {
      deleteTargetEntry(entry);
    }
  }
}

void ActionManager::deleteTargetEntry(ActionTargetEntry* entry) {
  // The target is copied out before free, because the entry's memory is gone afterwards; it is
  // released last.
  RefArray::destroy(&entry->actions);
  HASH_DEL(targets_, entry);
  Node* target = entry->target;
  std::free(entry);
  target->release();
}

void ActionManager::update(float dt) {
  for (ActionTargetEntry* entry = targets_; entry != nullptr;) {
    // Marks the entry being walked, so removals during a step defer its deletion.
    currentTarget_ = entry;
    currentTargetSalvaged_ = false;

    if (!entry->paused) {
      // The count is read again on each pass, because a step may add or remove actions of this
      // target.
      for (entry->actionIndex = 0;
           entry->actions != nullptr && entry->actionIndex < entry->actions->getCount();
           entry->actionIndex++) {
        entry->currentAction = static_cast<Action*>(entry->actions->getObjectAt(entry->actionIndex));
        if (entry->currentAction == nullptr) continue;

        // Cleared before the step, so only a removal during this step counts.
        entry->currentActionSalvaged = false;
        entry->currentAction->step(dt);

        if (entry->currentActionSalvaged) {
          // Removed during its own step: the manager does not stop it, only lets it go.
          entry->currentAction->release();
        } else if (entry->currentAction->isDone()) {
          // currentAction is cleared before removeAction, so removeActionAt does not retain it as
          // salvaged; otherwise it would keep a reference that nothing releases.
          entry->currentAction->stop();
          Action* action = entry->currentAction;
          entry->currentAction = nullptr;
          removeAction(action);
        }
        entry->currentAction = nullptr;
      }
    }

    // Taken after the walk: the walk may have added targets or deleted others.
    ActionTargetEntry* next = static_cast<ActionTargetEntry*>(entry->hh.next);
    // Deleted only if it was flagged and is still empty; actions added during the walk keep the
    // entry.
    if (currentTargetSalvaged_ && (entry->actions == nullptr || entry->actions->getCount() == 0)) {
      currentTarget_ = nullptr;
      deleteTargetEntry(entry);
    }
    entry = next;
  }
  // Cleared after the walk, so removals outside update delete emptied entries at once.
  currentTarget_ = nullptr;
}

}  // namespace mirelo
