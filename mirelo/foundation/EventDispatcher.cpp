/*
 * Routes events to listeners kept per listener id. Each id owns a ListenerLists with a
 * fixed-priority vector and a node vector, and nodeListenersMap_ maps each node to its listeners.
 * Ordering is lazy: additions, removals and node changes set dirty flags that sortListeners
 * resolves at the next dispatch, ranking node listeners by drawing order read through graph_.
 * While dispatchDepth_ is above zero, additions wait in pendingAdditions_ and removals only clear
 * the registered flag. The outermost dispatch sweeps these with applyPendingListenerChanges and
 * releases dropped references once the depth is back to zero.
 */
#include "mirelo/foundation/EventDispatcher.h"

#include <algorithm>

#include "mirelo/foundation/Event.h"
#include "mirelo/foundation/EventCustom.h"
#include "mirelo/foundation/EventListener.h"
#include "mirelo/foundation/EventListenerAcceleration.h"
#include "mirelo/foundation/EventListenerCustom.h"
#include "mirelo/foundation/EventListenerKeyboard.h"
#include "mirelo/foundation/EventListenerTouchAllAtOnce.h"
#include "mirelo/foundation/EventListenerTouchOneByOne.h"
#include "mirelo/foundation/EventTouch.h"
#include "mirelo/foundation/NodeGraph.h"

namespace mirelo {

namespace {

// Capacity reserved the first time a list receives a listener.
constexpr std::size_t kListRoom = 100;
constexpr std::size_t kPendingRoom = 50;

void appendListener(std::vector<EventListener*>& list, EventListener* listener) {
  // Only an unallocated vector is reserved; later growth follows the vector's own rule.
  if (list.capacity() == 0) list.reserve(kListRoom);
  list.push_back(listener);
}

}  // namespace

EventDispatcher::EventDispatcher() {
  pendingAdditions_.reserve(kPendingRoom);
  // Ids that removeAllListeners leaves in place.
  builtInIds_.insert(EVENT_COME_TO_FOREGROUND);
  builtInIds_.insert(EVENT_COME_TO_BACKGROUND);
  builtInIds_.insert(EVENT_RENDERER_RECREATED);
}

EventDispatcher::~EventDispatcher() {
  // Nothing survives the dispatcher itself, built-in ids included.
  builtInIds_.clear();
  removeAllListeners();
  // Frees whatever lists removeAllListeners left, which it does when dispatchDepth_ is above zero.
  for (auto& [id, lists] : listenerMap_) delete lists;
  listenerMap_.clear();
  ListenerVector pending;
  // Swapped out first so the member is already empty while the releases run.
  pending.swap(pendingAdditions_);
  for (EventListener* listener : pending) {
    listener->setRegistered(false);
    listener->release();
  }
  ListenerVector deferred;
  deferred.swap(deferredReleases_);
  for (EventListener* listener : deferred) listener->release();
}

// Function-local statics let the result be returned by reference. A custom event's id refers into
// the event's own name, and kinds without a case, touches included, get the empty id.
const std::string& EventDispatcher::listenerIdForEvent(const Event* event) {
  static const std::string keyboard = EventListenerKeyboard::LISTENER_ID;
  static const std::string acceleration = EventListenerAcceleration::LISTENER_ID;
  static const std::string mouse = MOUSE_LISTENER_ID;
  static const std::string focus = FOCUS_LISTENER_ID;
  static const std::string controller = CONTROLLER_LISTENER_ID;
  static const std::string none;
  switch (event->getKind()) {
    case EventKind::Keyboard:
      return keyboard;
    case EventKind::Acceleration:
      return acceleration;
    case EventKind::Mouse:
      return mouse;
    case EventKind::Focus:
      return focus;
    case EventKind::GameController:
      return controller;
    case EventKind::Custom:
      return static_cast<const EventCustom*>(event)->getEventName();
    default:
      return none;
  }
}

// ---- Registration -------------------------------------------------------------------------------

void EventDispatcher::addNodeListener(EventListener* listener, Node* node) {
  // Null arguments or a listener without a callback are ignored, with no reference taken.
  if (!listener || !node || !listener->hasCallback()) return;
  listener->setNode(node);
  // Priority 0 is what sends it to the node list in addListenerNow.
  listener->setFixedPriority(0);
  listener->setRegistered(true);
  addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomListener(const std::string& eventName,
                                                        std::function<void(EventCustom*)> callback) {
  EventListenerCustom* listener = EventListenerCustom::create(eventName, std::move(callback));
  // A listener without a callback is returned unregistered.
  if (!listener || !listener->hasCallback()) return listener;
  listener->setNode(nullptr);
  // Priority 1 places it among the fixed listeners called after every node listener.
  listener->setFixedPriority(1);
  listener->setRegistered(true);
  listener->setPaused(false);
  addListener(listener);
  return listener;
}

void EventDispatcher::addListener(EventListener* listener) {
  // During a dispatch it waits in pendingAdditions_ and is not called until
  // applyPendingListenerChanges places it.
  if (dispatchDepth_ > 0) {
    pendingAdditions_.push_back(listener);
  } else {
    addListenerNow(listener);
  }
  // The one reference each registration holds, taken whether the listener is placed now or waits.
  listener->retain();
}

void EventDispatcher::addListenerNow(EventListener* listener) {
  const std::string& id = listener->getListenerId();
  // operator[] inserts a null entry for a new id, which is filled on the next line.
  ListenerLists*& lists = listenerMap_[id];
  if (!lists) lists = new ListenerLists();
  // Any non-zero priority, negative or positive, goes to the fixed list.
  if (listener->getFixedPriority() != 0) {
    appendListener(lists->fixedListeners, listener);
    markListenersDirty(id, kFixedPriorityDirty);
  } else {
    appendListener(lists->nodeListeners, listener);
    markListenersDirty(id, kSceneGraphPriorityDirty);
    linkNodeListener(listener);
    Node* node = listener->getNode();
    // A listener whose node is already running is unpaused and its node marked for re-sorting;
    // others keep their paused state.
    if (graph_ && graph_->isRunning(node)) resumeListenersForNode(node, false);
  }
}

EventDispatcher::ListenerLists* EventDispatcher::findLists(const std::string& listenerId) const {
  auto it = listenerMap_.find(listenerId);
  return it == listenerMap_.end() ? nullptr : it->second;
}

void EventDispatcher::markListenersDirty(const std::string& listenerId, int flags) {
  // operator[] creates the entry at 0 for an id not yet seen, so flags accumulate until
  // sortListeners clears them.
  priorityDirtyFlags_[listenerId] |= flags;
}

void EventDispatcher::linkNodeListener(EventListener* listener) {
  nodeListenersMap_[listener->getNode()].push_back(listener);
}

// Removes one occurrence and drops the node's entry when it empties, which keeps hasNodeListeners
// exact.
void EventDispatcher::unlinkNodeListener(EventListener* listener) {
  auto it = nodeListenersMap_.find(listener->getNode());
  if (it == nodeListenersMap_.end()) return;
  ListenerVector& list = it->second;
  auto pos = std::find(list.begin(), list.end(), listener);
  if (pos != list.end()) list.erase(pos);
  if (list.empty()) nodeListenersMap_.erase(it);
}

bool EventDispatcher::hasNodeListeners(Node* node) const {
  return nodeListenersMap_.find(node) != nodeListenersMap_.end();
}

void EventDispatcher::forEachChild(Node* node, const std::function<void(Node*)>& visit) const {
  // Without a graph no child is visited, so recursive calls stop at the given node.
  if (!graph_ || !node) return;
  const std::size_t count = graph_->getChildCount(node);
  for (std::size_t i = 0; i < count; ++i) visit(graph_->getChildAt(node, i));
}

void EventDispatcher::dropClaims(EventListener* listener) {
  // A listener that stops receiving will never see the later phases of the touches it claimed.
  if (listener->getListenerKind() == ListenerKind::TouchOneByOne) {
    static_cast<EventListenerTouchOneByOne*>(listener)->dropClaims();
  }
}

// ---- Removal ------------------------------------------------------------------------------------

void EventDispatcher::removeListener(EventListener* listener) {
  if (!listener) return;

  // Searches every id, node list first, and handles only the first slot found.
  for (auto it = listenerMap_.begin(); it != listenerMap_.end(); ++it) {
    ListenerLists* lists = it->second;
    ListenerVector* found = nullptr;
    auto pos = std::find(lists->nodeListeners.begin(), lists->nodeListeners.end(), listener);
    if (pos != lists->nodeListeners.end()) {
      found = &lists->nodeListeners;
    } else {
      pos = std::find(lists->fixedListeners.begin(), lists->fixedListeners.end(), listener);
      if (pos != lists->fixedListeners.end()) found = &lists->fixedListeners;
    }
    if (!found) continue;

    // Held until the end, so that the list's release cannot end it while it is still being handled.
    listener->retain();
    listener->setRegistered(false);
    dropClaims(listener);
    if (listener->getNode()) {
      unlinkNodeListener(listener);
      listener->setNode(nullptr);
    }
    const bool nodeList = found == &lists->nodeListeners;
    // At depth 0 the slot and the lists' reference go now. During a dispatch the slot stays, with
    // its registered flag cleared, for applyPendingListenerChanges to sweep.
    if (dispatchDepth_ == 0) {
      found->erase(pos);
      listener->release();
    }
    markListenersDirty(it->first, nodeList ? kSceneGraphPriorityDirty : kFixedPriorityDirty);
    // Only empty when the slot was erased above; erasing from the map here is sound because the
    // loop breaks next.
    if (lists->empty()) {
      priorityDirtyFlags_.erase(it->first);
      delete lists;
      listenerMap_.erase(it);
    }
    listener->release();
    break;
  }

  // Also when it was found above: a listener removed and added back during a dispatch sits both in
  // its old slot and among the pending additions.
  auto pending = std::find(pendingAdditions_.begin(), pendingAdditions_.end(), listener);
  if (pending != pendingAdditions_.end()) {
    pendingAdditions_.erase(pending);
    listener->setRegistered(false);
    listener->release();
  }
}

void EventDispatcher::removeListenersForNode(Node* node, bool recursive) {
  if (!node) return;
  // Forgets the node's rank and dirty mark so neither outlives its listeners.
  nodePriorityMap_.erase(node);
  dirtyNodes_.erase(node);

  auto it = nodeListenersMap_.find(node);
  if (it != nodeListenersMap_.end()) {
    // A copy, since removeListener unlinks from this very vector and may erase the entry.
    const ListenerVector copy = it->second;
    for (EventListener* listener : copy) removeListener(listener);
  }

  ListenerVector released;
  // Pending listeners of the node were never linked, so they are detached here and released once
  // the walk is done.
  for (auto pos = pendingAdditions_.begin(); pos != pendingAdditions_.end();) {
    EventListener* listener = *pos;
    if (listener->getNode() == node) {
      listener->setNode(nullptr);
      listener->setRegistered(false);
      released.push_back(listener);
      pos = pendingAdditions_.erase(pos);
    } else {
      ++pos;
    }
  }
  for (EventListener* listener : released) listener->release();

  if (recursive) forEachChild(node, [this](Node* child) { removeListenersForNode(child, true); });
}

void EventDispatcher::removeListenersForId(const std::string& listenerId) {
  ListenerVector released;
  auto it = listenerMap_.find(listenerId);
  if (it != listenerMap_.end()) {
    ListenerLists* lists = it->second;
    for (ListenerVector* list : {&lists->nodeListeners, &lists->fixedListeners}) {
      for (EventListener* listener : *list) {
        listener->setRegistered(false);
        dropClaims(listener);
        if (listener->getNode()) {
          unlinkNodeListener(listener);
          listener->setNode(nullptr);
        }
      }
      // During a dispatch the slots stay, unregistered, for applyPendingListenerChanges to sweep
      // and release; the lists are kept too.
      if (dispatchDepth_ == 0) {
        released.insert(released.end(), list->begin(), list->end());
        list->clear();
      }
    }
    priorityDirtyFlags_.erase(listenerId);
    if (dispatchDepth_ == 0) {
      delete lists;
      listenerMap_.erase(it);
    }
  }

  for (auto pos = pendingAdditions_.begin(); pos != pendingAdditions_.end();) {
    EventListener* listener = *pos;
    if (listener->getListenerId() == listenerId) {
      listener->setRegistered(false);
      released.push_back(listener);
      pos = pendingAdditions_.erase(pos);
    } else {
      ++pos;
    }
  }
  // Released last: a listener's destruction may call back into the dispatcher.
  for (EventListener* listener : released) listener->release();
}

void EventDispatcher::removeAllListeners() {
  // Ids are gathered first because removeListenersForId erases entries from the map being walked.
  std::vector<std::string> ids;
  for (const auto& [id, lists] : listenerMap_) {
    if (builtInIds_.count(id) == 0) ids.push_back(id);
  }
  // Pending additions under ids that have no lists yet go too.
  for (EventListener* listener : pendingAdditions_) {
    const std::string& id = listener->getListenerId();
    if (builtInIds_.count(id) == 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  for (const std::string& id : ids) removeListenersForId(id);
}

// ---- Pausing and ordering -----------------------------------------------------------------------

void EventDispatcher::pauseListenersForNode(Node* node, bool recursive) {
  if (!node) return;
  auto it = nodeListenersMap_.find(node);
  if (it != nodeListenersMap_.end()) {
    for (EventListener* listener : it->second) {
      // Pausing drops touch claims as well.
      listener->setPaused(true);
      dropClaims(listener);
    }
  }
  for (EventListener* listener : pendingAdditions_) {
    // Pending listeners of the node are paused too, so they start paused once placed.
    if (listener->getNode() == node) listener->setPaused(true);
  }
  if (recursive) forEachChild(node, [this](Node* child) { pauseListenersForNode(child, true); });
}

void EventDispatcher::resumeListenersForNode(Node* node, bool recursive) {
  if (!node) return;
  auto it = nodeListenersMap_.find(node);
  if (it != nodeListenersMap_.end()) {
    for (EventListener* listener : it->second) listener->setPaused(false);
  }
  for (EventListener* listener : pendingAdditions_) {
    if (listener->getNode() == node) listener->setPaused(false);
  }
  // The node's subtree is marked so the next dispatch re-sorts the ids of its listeners.
  markNodeDirty(node);
  if (recursive) forEachChild(node, [this](Node* child) { resumeListenersForNode(child, true); });
}

void EventDispatcher::markNodeDirty(Node* node) {
  if (!node) return;
  // Only nodes that have listeners are recorded, but the whole subtree is walked.
  if (hasNodeListeners(node)) dirtyNodes_.insert(node);
  forEachChild(node, [this](Node* child) { markNodeDirty(child); });
}

// Runs at the start of every dispatch, turning each dirty node into scene-graph dirty flags on its
// listeners' ids.
void EventDispatcher::refreshDirtyNodes() {
  for (Node* node : dirtyNodes_) {
    auto it = nodeListenersMap_.find(node);
    if (it == nodeListenersMap_.end()) continue;
    for (EventListener* listener : it->second) {
      markListenersDirty(listener->getListenerId(), kSceneGraphPriorityDirty);
    }
  }
  dirtyNodes_.clear();
}

void EventDispatcher::sortListeners(const std::string& listenerId) {
  auto flagsIt = priorityDirtyFlags_.find(listenerId);
  if (flagsIt == priorityDirtyFlags_.end() || flagsIt->second == 0) return;
  ListenerLists* lists = findLists(listenerId);
  // A list being walked by an outer dispatch keeps its order; it is sorted at the next dispatch.
  if (lists && lists->walkers > 0) return;

  const int flags = flagsIt->second;
  // Cleared before sorting; an id with flags but no lists only loses its flags.
  flagsIt->second = 0;
  if (!lists) return;
  if (flags & kFixedPriorityDirty) sortFixedListeners(lists);
  if (flags & kSceneGraphPriorityDirty) {
    Node* scene = graph_ ? graph_->getRunningScene() : nullptr;
    if (scene) {
      sortNodeListeners(lists, scene);
    } else {
      // No scene to order by: keep the order and try again at a later dispatch.
      priorityDirtyFlags_[listenerId] = kSceneGraphPriorityDirty;
    }
  }
}

void EventDispatcher::sortFixedListeners(ListenerLists* lists) {
  ListenerVector& list = lists->fixedListeners;
  // Stable, so that equal priorities keep their order of arrival.
  std::stable_sort(list.begin(), list.end(), [](const EventListener* a, const EventListener* b) {
    return a->getFixedPriority() < b->getFixedPriority();
  });
  // Example: priorities 3, -2, 1, -5 sort to -5, -2, 1, 3, and gt0Index becomes 2, the index of
  // the first positive priority, since zero never lands in this list.
  std::size_t negatives = 0;
  while (negatives < list.size() && list[negatives]->getFixedPriority() < 0) ++negatives;
  lists->gt0Index = negatives;
}

void EventDispatcher::sortNodeListeners(ListenerLists* lists, Node* root) {
  if (lists->nodeListeners.empty()) return;
  nodePriorityIndex_ = 0;
  nodePriorityMap_.clear();
  visitNodeForOrder(root, true);
  // Ranks start at 1, so a listener whose node was not reached gets 0 and, sorting descending,
  // comes last. A node ranked 2, drawn after one ranked 1, is served first.
  auto orderOf = [this](const EventListener* listener) {
    auto it = nodePriorityMap_.find(listener->getNode());
    return it == nodePriorityMap_.end() ? 0 : it->second;
  };
  std::stable_sort(lists->nodeListeners.begin(), lists->nodeListeners.end(),
                   [&](const EventListener* a, const EventListener* b) { return orderOf(a) > orderOf(b); });
}

void EventDispatcher::visitNodeForOrder(Node* node, bool isRoot) {
  const std::size_t count = graph_->getChildCount(node);
  std::size_t i = 0;
  if (count > 0) {
    // Children behind the node (negative local Z) are drawn before it.
    for (; i < count; ++i) {
      Node* child = graph_->getChildAt(node, i);
      // Stops at the first child with non-negative local Z, so getChildAt order is taken as
      // already sorted by local Z.
      if (graph_->getLocalZOrder(child) >= 0) break;
      visitNodeForOrder(child, false);
    }
  }
  // Nodes are bucketed by global Z during the walk; only the root call turns the buckets into
  // ranks.
  if (hasNodeListeners(node)) globalZOrderNodes_[graph_->getGlobalZOrder(node)].push_back(node);
  for (; i < count; ++i) visitNodeForOrder(graph_->getChildAt(node, i), false);

  if (isRoot) {
    // Buckets in ascending global Z; within one, in drawing order.
    for (const auto& [globalZ, nodes] : globalZOrderNodes_) {
      for (Node* n : nodes) nodePriorityMap_[n] = ++nodePriorityIndex_;
    }
    globalZOrderNodes_.clear();
  }
}

// ---- Dispatch -----------------------------------------------------------------------------------

void EventDispatcher::dispatchEvent(Event* event) {
  // A disabled dispatcher or a null event does nothing, and pending changes then wait for a later
  // dispatch.
  if (!enabled_ || !event) return;
  refreshDirtyNodes();
  // Counts nesting: a callback that dispatches again raises it further.
  ++dispatchDepth_;
  if (event->getKind() == EventKind::Touch) {
    dispatchTouchEvent(static_cast<EventTouch*>(event));
  } else {
    // A copy would cost an allocation per dispatch; the event outlives the dispatch.
    const std::string& id = listenerIdForEvent(event);
    // Sorts only if this id is dirty and no outer dispatch is walking its lists.
    sortListeners(id);
    if (ListenerLists* lists = findLists(id)) {
      callListeners(lists, [event](EventListener* listener) {
        event->setCurrentTarget(listener->getNode());
        if (const auto& callback = listener->getEventCallback()) callback(event);
        // True stops the walk for every later listener.
        return event->isStopped();
      });
    }
  }
  // Only the outermost dispatch applies changes, while the depth is still 1, so addListenerNow
  // runs with no walk in progress.
  if (dispatchDepth_ == 1) applyPendingListenerChanges();
  --dispatchDepth_;
  // Released only at depth 0, when no listener callback of this dispatcher is running, so a
  // listener cannot be destroyed mid-call.
  if (dispatchDepth_ == 0 && !deferredReleases_.empty()) {
    ListenerVector released;
    released.swap(deferredReleases_);
    for (EventListener* listener : released) listener->release();
  }
}

// Delivers in three phases: fixed listeners with negative priority, then node listeners in ranked
// order, then the remaining fixed listeners. deliver returning true ends the walk.
template <typename Deliver>
void EventDispatcher::callListeners(ListenerLists* lists, const Deliver& deliver) {
  // The lists cannot change under this walk: removals only clear the registered flag, additions
  // wait, and nested dispatches do not re-sort a list that is being walked. Sizes are re-read all
  // the same, and no element reference is held across a callback.
  ++lists->walkers;
  // A listener waiting to be added is not called yet, even if an earlier removal left it in a slot.
  auto eligible = [this](const EventListener* l) {
    return l->isEnabled() && !l->isPaused() && l->isRegistered() &&
           (pendingAdditions_.empty() ||
            std::find(pendingAdditions_.begin(), pendingAdditions_.end(), l) == pendingAdditions_.end());
  };
  bool stop = false;
  std::size_t i = 0;
  // i carries on from this loop, so the third phase starts at gt0Index, or at 0 when there are no
  // negative priorities.
  if (!lists->fixedListeners.empty() && lists->gt0Index > 0) {
    for (; i < lists->gt0Index && i < lists->fixedListeners.size(); ++i) {
      EventListener* listener = lists->fixedListeners[i];
      if (eligible(listener) && deliver(listener)) {
        stop = true;
        break;
      }
    }
  }
  if (!stop) {
    for (std::size_t j = 0; j < lists->nodeListeners.size(); ++j) {
      EventListener* listener = lists->nodeListeners[j];
      if (eligible(listener) && deliver(listener)) {
        stop = true;
        break;
      }
    }
  }
  if (!stop) {
    for (; i < lists->fixedListeners.size(); ++i) {
      EventListener* listener = lists->fixedListeners[i];
      if (eligible(listener) && deliver(listener)) break;
    }
  }
  --lists->walkers;
}

// Each touch walks the one-by-one listeners on its own. Swallowed touches are removed from
// remaining, and the all-at-once listeners get what is left in one call.
void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
  static const std::string oneByOneId = EventListenerTouchOneByOne::LISTENER_ID;
  static const std::string allAtOnceId = EventListenerTouchAllAtOnce::LISTENER_ID;
  sortListeners(oneByOneId);
  sortListeners(allAtOnceId);
  ListenerLists* oneByOne = findLists(oneByOneId);
  ListenerLists* allAtOnce = findLists(allAtOnceId);
  if (!oneByOne && !allAtOnce) return;

  // Walk a copy: the producer's vector is not ours to depend on while callbacks run.
  const std::vector<Touch*> touches = event->getTouches();
  // remaining needs trimming only when there are all-at-once listeners to receive it.
  const bool trackRemaining = oneByOne && allAtOnce;
  std::vector<Touch*> remaining = touches;
  // cursor is the current touch's index in remaining: with touches t0, t1, t2 and t0 swallowed,
  // remaining is t1, t2 and cursor stays 0 for t1.
  std::size_t cursor = 0;

  if (oneByOne) {
    for (Touch* touch : touches) {
      bool swallowed = false;
      callListeners(oneByOne, [&](EventListener* base) {
        if (!base->isRegistered()) return false;
        auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
        event->setCurrentTarget(listener->getNode());
        bool claimed = false;
        const EventTouch::Phase phase = event->getEventCode();
        if (phase == EventTouch::Phase::Began) {
          if (const auto& began = listener->getBeganCallback()) {
            claimed = began(touch, event);
            // A listener paused or removed by its own callback will not see the later phases.
            if (claimed && listener->isRegistered() && !listener->isPaused()) listener->claim(touch);
          }
        } else if (listener->isClaiming(touch)) {
          claimed = true;
          switch (phase) {
            case EventTouch::Phase::Moved:
              if (const auto& moved = listener->getMovedCallback()) moved(touch, event);
              break;
            case EventTouch::Phase::Ended:
              if (const auto& ended = listener->getEndedCallback()) ended(touch, event);
              listener->unclaim(touch);
              break;
            case EventTouch::Phase::Cancelled:
              if (const auto& cancelled = listener->getCancelledCallback()) cancelled(touch, event);
              listener->unclaim(touch);
              break;
            default:
              break;
          }
        }
        if (event->isStopped()) return true;
        // A claiming listener that swallows ends this touch's walk, so later listeners never see
        // it.
        if (claimed && listener->isRegistered() && listener->isSwallowTouches()) {
          if (trackRemaining && cursor < remaining.size()) {
            remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(cursor));
            swallowed = true;
          }
          return true;
        }
        return false;
      });
      // A stopped event skips the remaining touches and every all-at-once listener.
      if (event->isStopped()) return;
      if (!swallowed) ++cursor;
    }
  }

  // Not called when every touch was swallowed.
  if (allAtOnce && !remaining.empty()) {
    callListeners(allAtOnce, [&](EventListener* base) {
      if (!base->isRegistered()) return false;
      auto* listener = static_cast<EventListenerTouchAllAtOnce*>(base);
      event->setCurrentTarget(listener->getNode());
      // Stays null for a phase without a case, and the listener is then skipped.
      const EventListenerTouchAllAtOnce::TouchesCallback* callback = nullptr;
      switch (event->getEventCode()) {
        case EventTouch::Phase::Began:
          callback = &listener->getBeganCallback();
          break;
        case EventTouch::Phase::Moved:
          callback = &listener->getMovedCallback();
          break;
        case EventTouch::Phase::Ended:
          callback = &listener->getEndedCallback();
          break;
        case EventTouch::Phase::Cancelled:
          callback = &listener->getCancelledCallback();
          break;
      }
      // Receives remaining, not the event's own touch list, so swallowed touches are absent.
      if (callback && *callback) (*callback)(remaining, event);
      return event->isStopped();
    });
  }
}

void EventDispatcher::applyPendingListenerChanges() {
  // A listener removed and added again during this dispatch still sits in its old slot; the
  // addition below puts it in its new one.
  auto readded = [this](const EventListener* l) {
    return std::find(pendingAdditions_.begin(), pendingAdditions_.end(), l) != pendingAdditions_.end();
  };
  // Every id, not only the dispatched one: a listener removed from another id during this dispatch
  // must not stay retained until that id happens to fire.
  for (auto it = listenerMap_.begin(); it != listenerMap_.end();) {
    ListenerLists* lists = it->second;
    for (ListenerVector* list : {&lists->nodeListeners, &lists->fixedListeners}) {
      // Keeps the registered listeners that are not waiting to be re-added, in their order, so the
      // current sort stays valid. The rest move, with their list references, to deferredReleases_.
      auto keep = std::stable_partition(list->begin(), list->end(), [&](const EventListener* l) {
        return l->isRegistered() && (pendingAdditions_.empty() || !readded(l));
      });
      deferredReleases_.insert(deferredReleases_.end(), keep, list->end());
      list->erase(keep, list->end());
    }
    // Every walk has ended by now, so emptied lists can be deleted.
    if (lists->empty()) {
      priorityDirtyFlags_.erase(it->first);
      delete lists;
      it = listenerMap_.erase(it);
    } else {
      ++it;
    }
  }

  // The reference taken when each was added passes to the lists.
  for (std::size_t i = 0; i < pendingAdditions_.size(); ++i) addListenerNow(pendingAdditions_[i]);
  pendingAdditions_.clear();
}

}  // namespace mirelo
