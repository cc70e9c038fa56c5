#pragma once

#include <cstddef>
#include <cstdint>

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
  void removeAllActions();
  void removeAllActionsFromTarget(Node* target);
  void removeAction(Action* action);
  void removeActionByTag(int32_t tag, Node* target);
  void removeAllActionsByTag(int32_t tag, Node* target);
  Action* getActionByTag(int32_t tag, const Node* target) const;
  std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;

  // A target without an entry gets one, paused, so that actions added later stay frozen until resume.
  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  bool isTargetPaused(const Node* target) const;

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
};

}  // namespace mirelo
