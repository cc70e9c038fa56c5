// Visiting a tree of 10,000 nodes: when nothing changed (no matrix work beyond the walk) and when
// every node moved (one local rebuild and one model-view product per node).
#include <benchmark/benchmark.h>

#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/scene/Node.h"

namespace {

using mirelo::Node;

class BenchNode : public Node {
 public:
  static BenchNode* create() {
    auto* node = new BenchNode();
    node->autorelease();
    return node;
  }
};

// A root with 100 groups of 99 leaves: 10,000 nodes.
struct Tree {
  Tree() {
    root = BenchNode::create();
    root->retain();
    nodes.push_back(root);
    for (int g = 0; g < 100; ++g) {
      Node* group = BenchNode::create();
      root->addChild(group, g % 3 - 1);
      nodes.push_back(group);
      for (int l = 0; l < 99; ++l) {
        Node* leaf = BenchNode::create();
        leaf->setContentSize(mirelo::Size(8, 8));
        leaf->setAnchorPoint(mirelo::Vec2(0.5f, 0.5f));
        group->addChild(leaf, l % 5 - 2);
        nodes.push_back(leaf);
      }
    }
    root->visit(nullptr, mirelo::Mat4(), 0);  // first visit builds every cache
  }
  ~Tree() { root->release(); }
  Node* root = nullptr;
  std::vector<Node*> nodes;
};

void BM_Visit10000Unchanged(benchmark::State& state) {
  mirelo::AutoreleasePool pool("bench");
  Tree tree;
  for (auto _ : state) tree.root->visit(nullptr, mirelo::Mat4(), 0);
  state.counters["nodes"] = static_cast<double>(tree.nodes.size());
}
BENCHMARK(BM_Visit10000Unchanged)->Unit(benchmark::kMicrosecond);

void BM_Visit10000AllMoved(benchmark::State& state) {
  mirelo::AutoreleasePool pool("bench");
  Tree tree;
  float offset = 0;
  for (auto _ : state) {
    offset = offset == 0 ? 1 : 0;
    for (Node* node : tree.nodes) node->setPosition(offset, offset);
    tree.root->visit(nullptr, mirelo::Mat4(), 0);
  }
  state.counters["nodes"] = static_cast<double>(tree.nodes.size());
}
BENCHMARK(BM_Visit10000AllMoved)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
