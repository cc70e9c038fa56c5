/*
 * Drives EventDispatcher through its NodeGraph interface using a fake tree of FakeNode structs,
 * and records callback order in log_ to pin down delivery order, registration and removal rules,
 * changes made from inside callbacks, and touch claiming and swallowing. The fixture builds a new,
 * enabled dispatcher for each test and points it at graph_, whose running scene is scene_. node()
 * adds children under a parent, while addAtNode and addFixed register custom listeners that log a
 * tag. Reference counts are read after drainPool, so they show only what the test and the
 * dispatcher hold. TouchDispatchTest adds touch listeners, each on a new node under the scene.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/EventAcceleration.h"
#include "mirelo/foundation/EventCustom.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventListenerAcceleration.h"
#include "mirelo/foundation/EventListenerCustom.h"
#include "mirelo/foundation/EventListenerTouchAllAtOnce.h"
#include "mirelo/foundation/EventListenerTouchOneByOne.h"
#include "mirelo/foundation/EventTouch.h"
#include "mirelo/foundation/NodeGraph.h"
#include "mirelo/foundation/Touch.h"

namespace mirelo {
namespace {

// A stand-in for scene-graph nodes: the dispatcher only passes Node pointers back to the graph, so a
// test node is handed out under that type and never looked into by anything else.
struct FakeNode {
  std::string name;
  std::vector<FakeNode*> children;
  // localZ orders siblings, with negative values drawn before their parent; globalZ places a node
  // above or below the whole tree.
  int localZ = 0;
  float globalZ = 0;
  bool running = true;
};

// fake undoes asNode; FakeGraph applies it to every Node* it is handed.
Node* asNode(FakeNode* n) {
  return reinterpret_cast<Node*>(n);
}
FakeNode* fake(Node* n) {
  return reinterpret_cast<FakeNode*>(n);
}

class FakeGraph : public NodeGraph {
 public:
  FakeNode* scene = nullptr;
  // A null scene reports no running scene, which one test uses to see node ordering deferred.
  Node* getRunningScene() const override { return scene ? asNode(scene) : nullptr; }
  std::size_t getChildCount(Node* node) const override { return fake(node)->children.size(); }
  Node* getChildAt(Node* node, std::size_t index) const override {
    return asNode(fake(node)->children[index]);
  }
  int getLocalZOrder(Node* node) const override { return fake(node)->localZ; }
  float getGlobalZOrder(Node* node) const override { return fake(node)->globalZ; }
  bool isRunning(Node* node) const override { return fake(node)->running; }
};

class EventDispatcherTest : public ::testing::Test {
 protected:
  // The graph is attached before any listener is added, because addNodeListener pauses a listener
  // whose node is not running.
  void SetUp() override {
    dispatcher_ = new EventDispatcher();
    dispatcher_->setEnabled(true);
    dispatcher_->setNodeGraph(&graph_);
    scene_.name = "scene";
    graph_.scene = &scene_;
  }
  // Listeners made by create() sit in the autorelease pool, so clearing it after the dispatcher's
  // release lets them die inside the test.
  void TearDown() override {
    dispatcher_->release();
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
  }

  // nodes_ owns every node so addresses stay valid; a null parent gives a node outside the scene.
  FakeNode* node(const std::string& name, FakeNode* parent, int localZ = 0, float globalZ = 0) {
    nodes_.push_back(std::make_unique<FakeNode>());
    FakeNode* n = nodes_.back().get();
    n->name = name;
    n->localZ = localZ;
    n->globalZ = globalZ;
    if (parent) parent->children.push_back(n);
    return n;
  }

  // A custom listener that logs its tag; registered bound to a node or at a fixed priority.
  EventListenerCustom* custom(const std::string& tag, const std::string& id = "ping") {
    // The id defaults to "ping", the id that ping() dispatches, so listeners and events match
    // unless a test names another id.
    return EventListenerCustom::create(id, [this, tag](EventCustom*) { log_.push_back(tag); });
  }
  EventListenerCustom* addAtNode(const std::string& tag, FakeNode* n, const std::string& id = "ping") {
    EventListenerCustom* l = custom(tag, id);
    dispatcher_->addNodeListener(l, asNode(n));
    return l;
  }
  // addListener is handed a listener already marked registered and unpaused, whereas
  // addNodeListener sets those itself from the node.
  EventListenerCustom* addFixed(const std::string& tag, int priority, const std::string& id = "ping") {
    EventListenerCustom* l = custom(tag, id);
    l->setFixedPriority(priority);
    l->setRegistered(true);
    l->setPaused(false);
    dispatcher_->addListener(l);
    return l;
  }

  // Leaves only the references the test and the dispatcher hold.
  static void drainPool() { AutoreleasePoolStack::getInstance()->getCurrentPool()->clear(); }

  void ping(const std::string& id = "ping") {
    // The event lives on the stack; dispatchEvent runs every callback before returning.
    EventCustom event(id);
    dispatcher_->dispatchEvent(&event);
  }

  EventDispatcher* dispatcher_ = nullptr;
  FakeGraph graph_;
  FakeNode scene_;
  std::vector<std::unique_ptr<FakeNode>> nodes_;
  std::vector<std::string> log_;
};

// ---- Order of delivery --------------------------------------------------------------------------

TEST_F(EventDispatcherTest, NegativeFixedThenNodesFrontToBackThenPositiveFixed) {
  // Node listeners sit at priority 0, between the fixed ones. front is added after back, so it is
  // drawn later and hears the event first.
  FakeNode* back = node("back", &scene_);
  FakeNode* front = node("front", &scene_);
  addFixed("+3", 3);
  addAtNode("back", back);
  addFixed("-5", -5);
  addAtNode("front", front);
  ping();
  EXPECT_EQ(log_, (std::vector<std::string>{"-5", "front", "back", "+3"}));
}

TEST_F(EventDispatcherTest, EqualFixedPrioritiesKeepTheirOrderOfArrival) {
  // Enough listeners that an unstable sort would reorder equal keys.
  std::vector<std::string> expectLow, expectHigh;
  for (int i = 0; i < 40; ++i) {
    // i multiple of 3 gives 2, others 1: i=3 gives 21%3=0 so priority 2, i=4 gives 28%3=1 so
    // priority 1. The expected log is the priority-1 group then the priority-2 group, each in
    // order of addition.
    const int priority = (i * 7) % 3 == 0 ? 2 : 1;
    addFixed(std::to_string(i), priority);
    (priority == 1 ? expectLow : expectHigh).push_back(std::to_string(i));
  }
  ping();
  std::vector<std::string> expect = expectLow;
  expect.insert(expect.end(), expectHigh.begin(), expectHigh.end());
  EXPECT_EQ(log_, expect);
}

TEST_F(EventDispatcherTest, NodeListenersFollowDrawingOrder) {
  // scene
  //   a (local -1)        drawn before scene
  //     a1
  //   b
  //     b1 (local -2)      drawn before b
  //   c (global Z 5)       on top of everything
  //   d                    drawn last among global Z 0
  FakeNode* a = node("a", &scene_, -1);
  // Back to front the drawing is a, a1, scene, b1, b, d, c. The expected log is that reversed,
  // with the detached node after every node in the scene; listeners are added in a shuffled order
  // to show it plays no part.
  FakeNode* a1 = node("a1", a);
  FakeNode* b = node("b", &scene_);
  FakeNode* b1 = node("b1", b, -2);
  FakeNode* c = node("c", &scene_, 0, 5);
  FakeNode* d = node("d", &scene_);
  FakeNode* detached = node("detached", nullptr);
  for (FakeNode* n : {detached, a1, &scene_, b, c, a, d, b1}) addAtNode(n->name, n);
  ping();
  EXPECT_EQ(log_, (std::vector<std::string>{"c", "d", "b", "b1", "scene", "a1", "a", "detached"}));
}

TEST_F(EventDispatcherTest, WithoutARunningSceneNodeOrderWaitsForOne) {
  // With no scene, node listeners keep the order they were added in; once the scene is back,
  // second (the later child, so in front) comes first.
  graph_.scene = nullptr;
  FakeNode* first = node("first", &scene_);
  FakeNode* second = node("second", &scene_);
  addAtNode("first", first);
  addAtNode("second", second);
  ping();
  EXPECT_EQ(log_, (std::vector<std::string>{"first", "second"}));
  log_.clear();
  graph_.scene = &scene_;
  ping();
  EXPECT_EQ(log_, (std::vector<std::string>{"second", "first"}));
}

TEST_F(EventDispatcherTest, ChangedDrawingOrderAppliesAfterMarkNodeDirty) {
  FakeNode* a = node("a", &scene_);
  FakeNode* b = node("b", &scene_);
  addAtNode("a", a);
  addAtNode("b", b);
  ping();
  // Changing Z alone leaves the cached order; markNodeDirty on the scene covers a, one of its
  // children, and the next ping sorts a, now above b, first.
  a->globalZ = 1;
  log_.clear();
  ping();
  EXPECT_EQ(log_, (std::vector<std::string>{"b", "a"})) << "order is only recomputed for dirty ids";
  dispatcher_->markNodeDirty(asNode(&scene_));  // reaches a through the children
  log_.clear();
  ping();
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "b"}));
}

// ---- Registration rules -------------------------------------------------------------------------

TEST_F(EventDispatcherTest, ListenersWithoutTheirCallbacksAreNeverAdded) {
  // A one-by-one listener with no began callback, and an acceleration listener with a null
  // callback, are both refused: still unregistered, and only the pool's reference remains.
  auto* touch = EventListenerTouchOneByOne::create();
  touch->setEndedCallback([](Touch*, Event*) {});
  auto* accel = EventListenerAcceleration::create(nullptr);
  FakeNode* n = node("n", &scene_);
  for (EventListener* l : std::initializer_list<EventListener*>{touch, accel}) {
    dispatcher_->addNodeListener(l, asNode(n));
    EXPECT_FALSE(l->isRegistered());
    EXPECT_EQ(l->getReferenceCount(), 1u) << "not retained";
  }
  // addCustomListener with a null callback still returns a listener, just unregistered and not
  // retained by the dispatcher.
  EventListenerCustom* unadded = dispatcher_->addCustomListener("ping", nullptr);
  ASSERT_NE(unadded, nullptr);
  EXPECT_FALSE(unadded->isRegistered());
  EXPECT_EQ(unadded->getReferenceCount(), 1u);

  // A dispatched acceleration event with only the empty listener around calls nothing.
  EventAcceleration event(Acceleration(0, 0, 1, 0));
  dispatcher_->dispatchEvent(&event);
}

TEST_F(EventDispatcherTest, NodeListenersArePausedUntilTheirNodeRuns) {
  // idle is not running, so its listener starts paused; running's listener is live, has priority 0
  // and reports its node.
  FakeNode* running = node("running", &scene_);
  FakeNode* idle = node("idle", &scene_);
  idle->running = false;
  EventListener* onRunning = addAtNode("running", running);
  EventListener* onIdle = addAtNode("idle", idle);
  EXPECT_FALSE(onRunning->isPaused());
  EXPECT_TRUE(onIdle->isPaused());
  EXPECT_EQ(onRunning->getFixedPriority(), 0);
  EXPECT_EQ(onRunning->getNode(), asNode(running));
  ping();
  EXPECT_EQ(log_, (std::vector<std::string>{"running"}));

  log_.clear();
  // The recursive pause from the scene silences both children. The recursive resume also wakes
  // idle's listener, which was paused from the start, and idle, added later, is in front.
  dispatcher_->pauseListenersForNode(asNode(&scene_), true);
  ping();
  EXPECT_TRUE(log_.empty());
  dispatcher_->resumeListenersForNode(asNode(&scene_), true);
  ping();
  EXPECT_EQ(log_, (std::vector<std::string>{"idle", "running"}));
}

TEST_F(EventDispatcherTest, CustomListenerRegistrationAndRemoval) {
  int calls = 0;
  void* seen = nullptr;
  // Custom listeners are registered unpaused at priority 1 and hold two references, the pool's and
  // the dispatcher's.
  EventListenerCustom* l = dispatcher_->addCustomListener("score", [&](EventCustom* e) {
    ++calls;
    seen = e->getUserData();
  });
  EXPECT_TRUE(l->isRegistered());
  EXPECT_FALSE(l->isPaused());
  EXPECT_EQ(l->getFixedPriority(), 1);
  EXPECT_EQ(l->getReferenceCount(), 2u);

  int payload = 0;
  EventCustom event("score");
  // The user data pointer reaches the callback unchanged, and an event with another id ("other")
  // calls nothing.
  event.setUserData(&payload);
  dispatcher_->dispatchEvent(&event);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, &payload);
  ping("other");
  EXPECT_EQ(calls, 1);

  // Removal outside a dispatch releases at once: the count drops to the pool's single reference.
  dispatcher_->removeListener(l);
  EXPECT_FALSE(l->isRegistered());
  EXPECT_EQ(l->getReferenceCount(), 1u);
  dispatcher_->dispatchEvent(&event);
  EXPECT_EQ(calls, 1);
}

TEST_F(EventDispatcherTest, RemovingByNodeByIdAndEverything) {
  FakeNode* parent = node("parent", &scene_);
  FakeNode* child = node("child", parent);
  EventListener* onParent = addAtNode("parent", parent);
  EventListener* onChild = addAtNode("child", child);
  EventListener* other = addAtNode("other", &scene_, "other");
  EventListener* fg =
      dispatcher_->addCustomListener(EventDispatcher::EVENT_COME_TO_FOREGROUND, [](EventCustom*) {});
  // After draining, each listener is held only by the dispatcher, and the retains below add one
  // reference for the test.
  drainPool();
  for (EventListener* l : {onParent, onChild, other, fg}) l->retain();

  // Non-recursive removal takes only parent's own listener and clears its node; the recursive call
  // then reaches child.
  dispatcher_->removeListenersForNode(asNode(parent), false);
  EXPECT_FALSE(onParent->isRegistered());
  EXPECT_EQ(onParent->getNode(), nullptr);
  EXPECT_TRUE(onChild->isRegistered());
  dispatcher_->removeListenersForNode(asNode(parent), true);
  EXPECT_FALSE(onChild->isRegistered());

  dispatcher_->removeListenersForId("nothing-here");
  EXPECT_TRUE(other->isRegistered());
  dispatcher_->removeAllListeners();
  EXPECT_FALSE(other->isRegistered());
  EXPECT_TRUE(fg->isRegistered()) << "built-in ids survive removeAllListeners";

  // The removed listeners keep just the test's reference; fg, still registered, keeps the
  // dispatcher's as well.
  EXPECT_EQ(onParent->getReferenceCount(), 1u);
  EXPECT_EQ(onChild->getReferenceCount(), 1u);
  EXPECT_EQ(other->getReferenceCount(), 1u);
  EXPECT_EQ(fg->getReferenceCount(), 2u);
  for (EventListener* l : {onParent, onChild, other, fg}) l->release();
}

TEST_F(EventDispatcherTest, DisabledDispatcherDeliversNothing) {
  addFixed("x", 1);
  dispatcher_->setEnabled(false);
  ping();
  EXPECT_TRUE(log_.empty());
  dispatcher_->setEnabled(true);
  ping();
  EXPECT_EQ(log_, (std::vector<std::string>{"x"}));
}

TEST_F(EventDispatcherTest, StoppedEventReachesNoFurtherListener) {
  // The listener from addCustomListener has priority 1, so it runs between -1 and 2 and its
  // stopPropagation keeps "last" from being called.
  addFixed("first", -1);
  dispatcher_->addCustomListener("ping", [&](EventCustom* e) {
    log_.push_back("stopper");
    e->stopPropagation();
  });
  addFixed("last", 2);
  ping();
  EXPECT_EQ(log_, (std::vector<std::string>{"first", "stopper"}));
}

// ---- Changes from inside callbacks --------------------------------------------------------------

TEST_F(EventDispatcherTest, ListenerAddedDuringDispatchWaitsForTheNextOne) {
  EventListener* added = nullptr;
  // The listener added inside the callback has priority 2, after this one. The nested ping logs a
  // second "adder" but not "added"; only the following ping reaches it.
  dispatcher_->addCustomListener("ping", [&](EventCustom*) {
    log_.push_back("adder");
    if (!added) {
      added = custom("added");
      added->setFixedPriority(2);
      added->setRegistered(true);
      added->setPaused(false);
      dispatcher_->addListener(added);
      ping();  // a nested dispatch does not see it either
    }
  });
  ping();
  EXPECT_EQ(log_, (std::vector<std::string>{"adder", "adder"}));
  log_.clear();
  ping();
  EXPECT_EQ(log_, (std::vector<std::string>{"adder", "added"}));
}

TEST_F(EventDispatcherTest, ListenerRemovedDuringDispatchStopsAtOnceAndIsReleasedAfterwards) {
  // victim has priority 5, so it comes after the remover and is taken out before its turn. During
  // the dispatch it keeps the dispatcher's reference next to the test's, and loses it once the
  // dispatch ends.
  EventListener* victim = addFixed("victim", 5);
  drainPool();
  victim->retain();
  dispatcher_->addCustomListener("ping", [&](EventCustom*) {
    log_.push_back("remover");
    dispatcher_->removeListener(victim);
    EXPECT_EQ(victim->getReferenceCount(), 2u) << "still held while the dispatch runs";
  });
  ping();
  EXPECT_EQ(log_, (std::vector<std::string>{"remover"}));
  EXPECT_EQ(victim->getReferenceCount(), 1u);
  victim->release();
}

TEST_F(EventDispatcherTest, RemovalFromAnotherIdIsReleasedAtTheEndOfTheDispatch) {
  // The removed listener belongs to an id that is never dispatched; the dispatcher's reference is
  // still gone once the "ping" dispatch returns.
  EventListener* elsewhere = addFixed("elsewhere", 1, "never-fired");
  elsewhere->retain();
  dispatcher_->addCustomListener("ping", [&](EventCustom*) { dispatcher_->removeListener(elsewhere); });
  drainPool();
  ping();
  EXPECT_EQ(elsewhere->getReferenceCount(), 1u);
  elsewhere->release();
}

TEST_F(EventDispatcherTest, NestedDispatchOfTheSameIdNeitherSkipsNorRepeats) {
  // a, b, c from front to back. b's callback reverses the drawing order, removes a listener and
  // dispatches the same id again: the outer walk must still call each listener once.
  FakeNode* a = node("a", &scene_, 0, 3);
  FakeNode* b = node("b", &scene_, 0, 2);
  FakeNode* c = node("c", &scene_, 0, 1);
  addAtNode("a", a);
  addAtNode("c", c);
  EventListener* extra = addAtNode("extra", c);
  bool nested = false;
  auto* bListener = EventListenerCustom::create("ping", [&](EventCustom*) {
    log_.push_back(nested ? "b(inner)" : "b");
    if (nested) return;
    nested = true;
    a->globalZ = 0;
    c->globalZ = 10;
    dispatcher_->markNodeDirty(asNode(a));
    dispatcher_->markNodeDirty(asNode(c));
    dispatcher_->removeListener(extra);
    ping();
  });
  dispatcher_->addNodeListener(bListener, asNode(b));
  ping();
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "b", "a", "b(inner)", "c", "c"}));
  log_.clear();
  nested = true;
  ping();
  EXPECT_EQ(log_, (std::vector<std::string>{"c", "b(inner)", "a"}));
}

TEST_F(EventDispatcherTest, ListenerRemovedAndAddedBackDuringDispatchIsCalledOnceAfterwards) {
  // l runs after the toggler (priority 2 against 1). Being removed and added back inside a
  // dispatch keeps it silent for that dispatch, and afterwards it is called once, held by a single
  // dispatcher reference.
  EventListener* l = addFixed("l", 2);
  bool toggled = false;
  dispatcher_->addCustomListener("ping", [&](EventCustom*) {
    if (toggled) return;
    toggled = true;
    dispatcher_->removeListener(l);
    l->setRegistered(true);
    dispatcher_->addListener(l);
  });
  drainPool();
  ping();
  EXPECT_TRUE(log_.empty()) << "added back during the dispatch: nothing of it";
  ping();
  EXPECT_EQ(log_, (std::vector<std::string>{"l"}));
  EXPECT_EQ(l->getReferenceCount(), 1u);

  // Removed, added back and removed again within one dispatch: gone, and released.
  l->retain();
  dispatcher_->addCustomListener("pong", [&](EventCustom*) {
    dispatcher_->removeListener(l);
    l->setRegistered(true);
    dispatcher_->addListener(l);
    dispatcher_->removeListener(l);
  });
  ping("pong");
  EXPECT_FALSE(l->isRegistered());
  EXPECT_EQ(l->getReferenceCount(), 1u);
  l->release();
}

TEST_F(EventDispatcherTest, DestructionInsideACallbackChainIsSafe) {
  // The last reference to a listener removed during dispatch goes only after the dispatch has
  // unwound, so its callback's captured state may remove further listeners without harm.
  struct RemovesOnDestruction : Ref {
    EventDispatcher* d;
    EventListener* target;
    // Removes target when the last reference to this object goes.
    ~RemovesOnDestruction() override { d->removeListener(target); }
  };
  EventListener* target = addFixed("target", 3, "other");
  auto* guard = new RemovesOnDestruction();
  guard->d = dispatcher_;
  guard->target = target;
  // The deleter releases instead of deleting, so the Ref count decides when the object dies. After
  // hold.reset the lambda's copy is the only shared_ptr left.
  std::shared_ptr<Ref> hold(guard, [](Ref* r) { r->release(); });
  EventListenerCustom* self = nullptr;
  self =
      dispatcher_->addCustomListener("ping", [&, hold](EventCustom*) { dispatcher_->removeListener(self); });
  hold.reset();
  drainPool();
  target->retain();
  ping();
  EXPECT_FALSE(target->isRegistered());
  // target ends unregistered, left with only the test's retain.
  EXPECT_EQ(target->getReferenceCount(), 1u);
  target->release();
}

// ---- Touches ------------------------------------------------------------------------------------

class TouchDispatchTest : public EventDispatcherTest {
 protected:
  void SetUp() override {
    EventDispatcherTest::SetUp();
    // Touch ids 0 and 1 with distinct positions; name() tells the touches apart by address.
    t1_.setTouchInfo(0, 1, 1);
    t2_.setTouchInfo(1, 2, 2);
  }

  // A one-by-one listener on its own node (front-most when added last) that logs every phase;
  // claims the touches for which claim returns true.
  EventListenerTouchOneByOne* oneByOne(
      const std::string& tag, bool swallow, std::function<bool(Touch*)> claim = [](Touch*) { return true; }) {
    // Each call puts the listener on a new node under the scene, so the most recently made
    // listener is in front. The began callback logs before returning claim's answer.
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    l->setBeganCallback([=, this](Touch* t, Event*) {
      log_.push_back(tag + " began " + name(t));
      return claim(t);
    });
    l->setMovedCallback([=, this](Touch* t, Event*) { log_.push_back(tag + " moved " + name(t)); });
    l->setEndedCallback([=, this](Touch* t, Event*) { log_.push_back(tag + " ended " + name(t)); });
    l->setCancelledCallback([=, this](Touch* t, Event*) { log_.push_back(tag + " cancelled " + name(t)); });
    dispatcher_->addNodeListener(l, asNode(node(tag, &scene_)));
    return l;
  }
  EventListenerTouchAllAtOnce* allAtOnce(const std::string& tag) {
    auto* l = EventListenerTouchAllAtOnce::create();
    // Builds one callback per phase that logs the tag, the phase and the touches in the order
    // received; no cancelled callback is set.
    auto record = [=, this](const char* phase) {
      return [=, this](const std::vector<Touch*>& touches, Event*) {
        std::string line = tag + " " + phase;
        for (Touch* t : touches) line += " " + name(t);
        log_.push_back(line);
      };
    };
    l->setBeganCallback(record("began"));
    l->setMovedCallback(record("moved"));
    l->setEndedCallback(record("ended"));
    dispatcher_->addNodeListener(l, asNode(node(tag, &scene_)));
    return l;
  }
  std::string name(Touch* t) const { return t == &t1_ ? "t1" : t == &t2_ ? "t2" : "t?"; }

  // The phase travels as the event code alongside the list of touches.
  void send(EventTouch::Phase phase, std::vector<Touch*> touches) {
    EventTouch event;
    event.setEventCode(phase);
    event.setTouches(touches);
    dispatcher_->dispatchEvent(&event);
  }

  Touch t1_, t2_;
};

using Phase = EventTouch::Phase;

TEST_F(TouchDispatchTest, OnlyClaimedTouchesReachLaterPhases) {
  // "claims" is added later, so it hears began first; as it does not swallow, "refuses" still sees
  // t1 and declines. Moved and ended reach only the claimant, and after ended the claim is gone,
  // so the last moved reaches no one.
  oneByOne("refuses", false, [](Touch*) { return false; });
  oneByOne("claims", false);
  send(Phase::Began, {&t1_});
  send(Phase::Moved, {&t1_});
  send(Phase::Ended, {&t1_});
  send(Phase::Moved, {&t1_});  // no longer claimed by anyone
  EXPECT_EQ(log_, (std::vector<std::string>{"claims began t1", "refuses began t1", "claims moved t1",
                                            "claims ended t1"}));
}

TEST_F(TouchDispatchTest, SwallowingKeepsOnlyTheClaimedTouchFromTheOthers) {
  allAtOnce("all");
  oneByOne("back", false);
  // front claims and swallows t1 only, so t1 goes no further; t2, unclaimed by front, goes on to
  // back, which claims without swallowing, and the all-at-once listener gets only t2.
  oneByOne("front", true, [this](Touch* t) { return t == &t1_; });
  send(Phase::Began, {&t1_, &t2_});
  EXPECT_EQ(log_,
            (std::vector<std::string>{"front began t1", "front began t2", "back began t2", "all began t2"}));

  // A moved touch that no one-by-one listener claimed still reaches the all-at-once listeners.
  log_.clear();
  Touch stray;
  // Id 2 belongs to no claimed touch.
  stray.setTouchInfo(2, 0, 0);
  send(Phase::Moved, {&stray});
  EXPECT_EQ(log_, (std::vector<std::string>{"all moved t?"}));

  // Every touch swallowed: the all-at-once listeners are not called at all.
  log_.clear();
  // t1 is held and swallowed by front, which leaves an empty list and no all-at-once call.
  send(Phase::Ended, {&t1_});
  EXPECT_EQ(log_, (std::vector<std::string>{"front ended t1"}));
}

TEST_F(TouchDispatchTest, AllAtOnceListenersAloneGetEveryTouch) {
  allAtOnce("all");
  send(Phase::Began, {&t1_, &t2_});
  EXPECT_EQ(log_, (std::vector<std::string>{"all began t1 t2"}));
}

TEST_F(TouchDispatchTest, ListenerThatRemovesItselfInBeganDoesNotClaimOrSwallow) {
  oneByOne("back", false);
  EventListenerTouchOneByOne* front = nullptr;
  // Removing itself while returning true leaves front with no claim and no swallowing, so back
  // still sees t1.
  front = oneByOne("front", true, [&](Touch*) {
    dispatcher_->removeListener(front);
    return true;
  });
  send(Phase::Began, {&t1_});
  EXPECT_EQ(log_, (std::vector<std::string>{"front began t1", "back began t1"}));
  EXPECT_FALSE(front->hasClaims());
}

// A listener that stops receiving while it holds a claim must not pick the touch up again later:
// the touch object may be gone by then.
TEST_F(TouchDispatchTest, ClaimsAreDroppedWhenTheListenerStopsReceiving) {
  struct Case {
    const char* what;
    std::function<void(EventListenerTouchOneByOne*, FakeNode*)> interrupt;
  };
  // Each case interrupts the listener after it has claimed t1; the later moved and ended must not
  // reach it.
  const Case cases[] = {
      {"paused and resumed",
       [this](EventListenerTouchOneByOne*, FakeNode* n) {
         dispatcher_->pauseListenersForNode(asNode(n), false);
         send(Phase::Ended, {&t1_});  // missed while paused
         dispatcher_->resumeListenersForNode(asNode(n), false);
       }},
      {"removed and added again",
       [this](EventListenerTouchOneByOne* l, FakeNode* n) {
         l->retain();
         dispatcher_->removeListener(l);
         dispatcher_->addNodeListener(l, asNode(n));
         l->release();
       }},
      {"removed with its id",
       [this](EventListenerTouchOneByOne* l, FakeNode* n) {
         l->retain();
         dispatcher_->removeListenersForId(EventListenerTouchOneByOne::LISTENER_ID);
         dispatcher_->addNodeListener(l, asNode(n));
         l->release();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_.clear();
    // Clearing at the start of each case removes the previous case's listener so only this case's
    // l is registered.
    dispatcher_->removeAllListeners();
    EventListenerTouchOneByOne* l = oneByOne("l", false);
    FakeNode* n = fake(l->getNode());
    send(Phase::Began, {&t1_});
    c.interrupt(l, n);
    send(Phase::Moved, {&t1_});
    send(Phase::Ended, {&t1_});
    EXPECT_EQ(log_, (std::vector<std::string>{"l began t1"}));
    EXPECT_FALSE(l->hasClaims());
  }
}

TEST_F(TouchDispatchTest, ClaimMadeWhilePausingItsOwnNodeIsNotKept) {
  EventListenerTouchOneByOne* l = nullptr;
  // Pausing its own node from inside began drops the claim that the true return would otherwise
  // make.
  l = oneByOne("l", false, [&](Touch*) {
    dispatcher_->pauseListenersForNode(l->getNode(), false);
    return true;
  });
  send(Phase::Began, {&t1_});
  EXPECT_FALSE(l->hasClaims());
}

TEST_F(TouchDispatchTest, StoppedTouchEventGoesNoFurther) {
  allAtOnce("all");
  oneByOne("back", false);
  // stopper is added last, so it is front-most; stopping propagation in began keeps the event from
  // back and from the all-at-once listener.
  auto* stopper = EventListenerTouchOneByOne::create();
  stopper->setBeganCallback([&](Touch*, Event* e) {
    log_.push_back("stopper");
    e->stopPropagation();
    return false;
  });
  dispatcher_->addNodeListener(stopper, asNode(node("stopper", &scene_)));
  send(Phase::Began, {&t1_, &t2_});
  EXPECT_EQ(log_, (std::vector<std::string>{"stopper"}));
}

TEST_F(TouchDispatchTest, CurrentTargetIsTheListenersNode) {
  Node* seen = nullptr;
  auto* l = EventListenerTouchOneByOne::create();
  l->setBeganCallback([&](Touch*, Event* e) {
    // During a node listener's callback, the current target is that listener's node.
    seen = e->getCurrentTarget();
    return false;
  });
  FakeNode* n = node("n", &scene_);
  dispatcher_->addNodeListener(l, asNode(n));
  send(Phase::Began, {&t1_});
  EXPECT_EQ(seen, asNode(n));
}

}  // namespace
}  // namespace mirelo
