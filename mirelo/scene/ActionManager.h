#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>

#include "mirelo/foundation/Ref.h"

namespace mirelo {

class Action;
class Node;
struct ActionTargetEntry;

// Holds every running action, grouped by target, and steps them once per frame. Actions may be
// added, removed or finished, and targets emptied, from inside an action's own step without losing,
// skipping or freeing anything still in use.
class ActionManager : public Ref {
 public:
  ActionManager();
  ~ActionManager() override;

  // Starts action on target. Ignores a null action or target, and an action that is already running
  // (held by this manager): one action object has one target. When target has no entry yet, the new
  // entry takes the given paused state.
  void addAction(Action* action, Node* target, bool paused);
  void removeAllActionsFromTarget(Node* target);
  void removeAction(Action* action);
  void removeActionByTag(int32_t tag, Node* target);
  std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;

  // A target without an entry is remembered as paused (without being retained), so that actions
  // added to it later stay frozen until resumeTarget; removeAllActionsFromTarget forgets it.
  void pauseTarget(Node* target);
  void resumeTarget(Node* target);

  void update(float dt);

 private:
  ActionTargetEntry* findEntry(const Node* target) const;
  ActionTargetEntry* createEntry(Node* target, bool paused);
  void removeActionAt(std::int64_t index, ActionTargetEntry* entry);
  void deleteTargetEntry(ActionTargetEntry* entry);
  bool isHeld(const Action* action) const;

  ActionTargetEntry* targets_ = nullptr;
  ActionTargetEntry* currentTarget_ = nullptr;
  bool currentTargetSalvaged_ = false;
  // Targets paused while they had no entry.
  std::unordered_set<const Node*> pausedWithoutEntry_;
};

}  // namespace mirelo
