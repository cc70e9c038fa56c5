// One touch dispatched through 100 one-by-one listeners that all look at it and none claims it, so
// it travels the whole list: bound to nodes in a flat scene, and at fixed priorities.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/foundation/EventDispatcher.h"
#include "mirelo/foundation/EventListenerTouchOneByOne.h"
#include "mirelo/foundation/EventTouch.h"
#include "mirelo/foundation/NodeGraph.h"
#include "mirelo/foundation/Touch.h"

namespace {

using namespace mirelo;

// Its address goes to the dispatcher as a Node*, and FlatScene casts it back to read the children
// and globalZ; no real engine node is ever made.
struct FakeNode {
  std::vector<FakeNode*> children;
  float globalZ = 0;
};

Node* asNode(FakeNode* n) {
  return reinterpret_cast<Node*>(n);
}
FakeNode* fake(Node* n) {
  return reinterpret_cast<FakeNode*>(n);
}

// Answers the dispatcher's node queries from FakeNodes: every node has local Z order 0 and is
// running, and the root holds one child per node-bound listener.
class FlatScene : public NodeGraph {
 public:
  FakeNode root;
  Node* getRunningScene() const override { return asNode(const_cast<FakeNode*>(&root)); }
  std::size_t getChildCount(Node* node) const override { return fake(node)->children.size(); }
  Node* getChildAt(Node* node, std::size_t i) const override { return asNode(fake(node)->children[i]); }
  int getLocalZOrder(Node*) const override { return 0; }
  float getGlobalZOrder(Node* node) const override { return fake(node)->globalZ; }
  bool isRunning(Node*) const override { return true; }
};

constexpr int kListeners = 100;

// Swallowing is on, but the began callback returns false, so the touch is not claimed and goes on
// to the next listener; each call adds one to *seen.
EventListenerTouchOneByOne* makeListener(int* seen) {
  auto* listener = EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->setBeganCallback([seen](Touch*, Event*) {
    ++*seen;
    return false;
  });
  return listener;
}

void run(benchmark::State& state, bool nodeBound) {
  FlatScene scene;
  std::vector<std::unique_ptr<FakeNode>> nodes;
  auto* dispatcher = new EventDispatcher();
  dispatcher->setEnabled(true);
  dispatcher->setNodeGraph(&scene);
  int seen = 0;
  // Node-bound listeners each get their own FakeNode under the root; fixed ones get priorities 1
  // to 100 and are marked registered and unpaused by hand before addListener.
  for (int i = 0; i < kListeners; ++i) {
    EventListenerTouchOneByOne* listener = makeListener(&seen);
    if (nodeBound) {
      nodes.push_back(std::make_unique<FakeNode>());
      scene.root.children.push_back(nodes.back().get());
      dispatcher->addNodeListener(listener, asNode(nodes.back().get()));
    } else {
      listener->setFixedPriority(i + 1);
      listener->setRegistered(true);
      listener->setPaused(false);
      dispatcher->addListener(listener);
    }
  }
  // Emptied once every listener is with the dispatcher, so that no pool work from the setup falls
  // inside the timed loop.
  AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();

  // A single touch, id 0 at (10, 10), in the Began phase, the only phase the listeners have a
  // callback for.
  Touch touch;
  touch.setTouchInfo(0, 10, 10);
  EventTouch event;
  event.setEventCode(EventTouch::Phase::Began);
  event.addTouch(&touch);
  for (auto _ : state) {
    dispatcher->dispatchEvent(&event);
    benchmark::DoNotOptimize(seen);
  }
  // Every listener must see every dispatch: after 1,000 iterations seen must be 100,000, and any
  // shortfall marks the run as failed.
  if (seen != kListeners * static_cast<int>(state.iterations()))
    state.SkipWithError("a listener was skipped");
  state.SetItemsProcessed(state.iterations() * kListeners);
  // The dispatcher was made with new above and is given up here, after timing.
  dispatcher->release();
}

void BM_TouchThroughNodeListeners(benchmark::State& state) {
  run(state, true);
}
void BM_TouchThroughFixedListeners(benchmark::State& state) {
  run(state, false);
}
BENCHMARK(BM_TouchThroughNodeListeners);
BENCHMARK(BM_TouchThroughFixedListeners);

}  // namespace

BENCHMARK_MAIN();
