#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "mirelo/foundation/Ref.h"

namespace mirelo {

class Event;
class EventCustom;
class EventListener;
class EventListenerCustom;
class EventTouch;
class Node;
class NodeGraph;

// Holds every registered listener, filed by listener id, and delivers each event synchronously:
// negative fixed priorities first, then node-bound listeners from the front-most node to the
// back-most, then positive fixed priorities. Touches are offered one by one to the one-by-one
// listeners, which may claim and swallow them; what remains goes to the all-at-once listeners.
//
// Callbacks may dispatch, add and remove listeners. Additions wait until the outermost dispatch
// ends; removals stop delivery at once and release the listener when the outermost dispatch ends.
class EventDispatcher : public Ref {
 public:
  EventDispatcher();
  ~EventDispatcher() override;

  // While disabled, dispatchEvent does nothing.
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }

  // The scene graph that orders node-bound listeners; not owned. Without one, node-bound lists keep
  // the order of arrival and node listeners are never resumed on addition.
  void setNodeGraph(NodeGraph* graph) { graph_ = graph; }
  NodeGraph* getNodeGraph() const { return graph_; }

  // Registers a listener bound to a node (ordered by the scene graph, paused with the node).
  // A listener without its required callbacks is not added, nor retained.
  void addNodeListener(EventListener* listener, Node* node);
  // Registers a custom listener for the event name at fixed priority 1 and returns it (autoreleased;
  // the dispatcher keeps its own reference). Returns the listener unadded when the callback is empty.
  EventListenerCustom* addCustomListener(const std::string& eventName,
                                         std::function<void(EventCustom*)> callback);
  // Registers a listener whose registration fields the caller has set (registered, and a non-zero
  // fixed priority or a node). During a dispatch it waits until the outermost dispatch ends.
  void addListener(EventListener* listener);

  void removeListener(EventListener* listener);
  void removeListenersForNode(Node* node, bool recursive);
  void removeListenersForId(const std::string& listenerId);
  // Removes everything but the listeners of the built-in ids (foreground, background, renderer).
  void removeAllListeners();

  void pauseListenersForNode(Node* node, bool recursive);
  void resumeListenersForNode(Node* node, bool recursive);
  // The node's drawing order changed: its listeners' ids are re-sorted at their next dispatch.
  void markNodeDirty(Node* node);

  void dispatchEvent(Event* event);

  // The built-in ids that removeAllListeners keeps.
  static constexpr const char* EVENT_COME_TO_FOREGROUND = "event_come_to_foreground";
  static constexpr const char* EVENT_COME_TO_BACKGROUND = "event_come_to_background";
  static constexpr const char* EVENT_RENDERER_RECREATED = "event_renderer_recreated";

  // Listener ids that have no listener class of their own.
  static constexpr const char* FOCUS_LISTENER_ID = "__mr_focus_event";
  static constexpr const char* CONTROLLER_LISTENER_ID = "__mr_controller";
  static constexpr const char* MOUSE_LISTENER_ID = "__mr_mouse";

  // The id a listener must have to receive the event (empty for touch events, which use two ids). A
  // reference, to the event's own name or to a constant: every frame dispatches events.
  static const std::string& listenerIdForEvent(const Event* event);

 private:
  using ListenerVector = std::vector<EventListener*>;

  enum DirtyFlag : int { kFixedPriorityDirty = 1, kSceneGraphPriorityDirty = 2 };

  struct ListenerLists {
    ListenerVector fixedListeners;
    ListenerVector nodeListeners;
    // Index of the first fixed-priority listener whose priority is not negative.
    std::size_t gt0Index = 0;
    // Number of walks over these lists in progress; the lists are never re-sorted during one.
    int walkers = 0;
    bool empty() const { return fixedListeners.empty() && nodeListeners.empty(); }
  };

  void addListenerNow(EventListener* listener);
  ListenerLists* findLists(const std::string& listenerId) const;
  void markListenersDirty(const std::string& listenerId, int flags);
  void linkNodeListener(EventListener* listener);
  void unlinkNodeListener(EventListener* listener);
  bool hasNodeListeners(Node* node) const;
  void forEachChild(Node* node, const std::function<void(Node*)>& visit) const;
  void dropClaims(EventListener* listener);

  void refreshDirtyNodes();
  void sortListeners(const std::string& listenerId);
  void sortFixedListeners(ListenerLists* lists);
  void sortNodeListeners(ListenerLists* lists, Node* root);
  void visitNodeForOrder(Node* node, bool isRoot);

  void dispatchTouchEvent(EventTouch* event);
  // Calls deliver for every eligible listener in calling order until it returns true.
  template <typename Deliver>
  void callListeners(ListenerLists* lists, const Deliver& deliver);
  void applyPendingListenerChanges();

  std::unordered_map<std::string, ListenerLists*> listenerMap_;
  std::unordered_map<std::string, int> priorityDirtyFlags_;
  std::unordered_map<Node*, ListenerVector> nodeListenersMap_;
  std::unordered_map<Node*, int32_t> nodePriorityMap_;
  std::map<float, std::vector<Node*>> globalZOrderNodes_;
  ListenerVector pendingAdditions_;
  std::set<Node*> dirtyNodes_;
  int32_t dispatchDepth_ = 0;
  bool enabled_ = false;
  int32_t nodePriorityIndex_ = 0;
  std::set<std::string> builtInIds_;
  NodeGraph* graph_ = nullptr;
  // Listeners whose last reference is given up once the outermost dispatch has fully unwound, so
  // that code run by their destruction finds no dispatch in progress.
  ListenerVector deferredReleases_;
};

}  // namespace mirelo
