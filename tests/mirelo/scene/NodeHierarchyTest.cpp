/*
 * Exercises the parent-child tree of scene nodes: how adding and removing a child drives the
 * enter, exit and cleanup calls through its subtree according to the parent's state, which
 * additions are refused, how children are ordered by local Z and arrival, and lookup by tag, name
 * and path pattern. It also covers finding the enclosing scene and holding a user object. Every
 * node is made through an autoreleasing create, so the fixture's pool owns one reference to each,
 * and the reference-count expectations include it. RecordingNode writes "name:event" strings into
 * a shared CallLog, so a test can compare the exact call sequence with a table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirelo/foundation/AutoreleasePool.h"
#include "mirelo/scene/Scene.h"
#include "tests/mirelo/scene/SceneTestSupport.h"

namespace mirelo {
namespace {

using testing::CallLog;
using testing::LogCapture;
using testing::RecordingNode;
using testing::TestNode;

class NodeHierarchyTest : public ::testing::Test {
 protected:
  // Nodes made with create are autoreleased into this pool for the whole test. Clearing it drops
  // that reference, which the destructor test relies on.
  AutoreleasePool pool_{"node hierarchy test"};
};

// Turns a child list into its names, kept in list order, so a whole ordering can be checked in one
// expectation.
std::vector<std::string> names(const Vector<Node*>& nodes) {
  std::vector<std::string> result;
  for (Node* node : nodes) result.push_back(node->getName());
  return result;
}

// --- life cycle: adding and removing against a recorder of the calls ---

enum class Op { Add, Remove, RemoveAll };

// One row of the life-cycle table. It holds the parent's state before the operation, the operation
// and its cleanup flag, the exact calls the child and grandchild must record, and whether both end
// up running.
struct LifeCycleCase {
  const char* label;
  bool parentRunning;
  bool parentTransitionFinished;
  Op op;
  bool cleanup;
  std::vector<std::string> expectedCalls;
  bool childRunningAfter;
};

// Lets gtest print a failing case by its label instead of dumping the struct's bytes.
void PrintTo(const LifeCycleCase& c, std::ostream* os) {
  *os << c.label;
}

class NodeLifeCycleTest : public NodeHierarchyTest, public ::testing::WithParamInterface<LifeCycleCase> {};

TEST_P(NodeLifeCycleTest, CallsTheChildsLifeCycleAsTheParentsStateSays) {
  const LifeCycleCase& c = GetParam();
  CallLog log;
  auto* parent = TestNode::create("parent");
  auto* child = RecordingNode::create("child", &log);
  auto* grandchild = RecordingNode::create("grandchild", &log);
  child->addChild(grandchild);

  // Removals need the child attached already. Attaching it before the parent enters makes the
  // child and grandchild enter along with the parent.
  if (c.op != Op::Add) parent->addChild(child);
  if (c.parentRunning) parent->onEnter();
  if (c.parentTransitionFinished) parent->onEnterTransitionFinished();
  // Drops the setup's own enter calls, so the log holds only what the operation under test
  // triggers.
  log.clear();

  child->retain();  // observe it after removal
  switch (c.op) {
    case Op::Add:
      parent->addChild(child);
      break;
    case Op::Remove:
      parent->removeChild(child, c.cleanup);
      break;
    case Op::RemoveAll:
      parent->removeAllChildrenWithCleanup(c.cleanup);
      break;
  }

  // The tables order calls by phase: every exitStart, then every exit, then every cleanup, with
  // the child before the grandchild within each phase.
  EXPECT_EQ(log, c.expectedCalls);
  EXPECT_EQ(child->isRunning(), c.childRunningAfter);
  // The grandchild must follow the child's running state, which shows the operation reaches the
  // whole subtree and not just the direct child.
  EXPECT_EQ(grandchild->isRunning(), c.childRunningAfter);
  if (c.op == Op::Add) {
    EXPECT_EQ(child->getParent(), parent);
  } else {
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(child->getReferenceCount(), 2u);  // the pool's and ours: the parent let go
  }
  // Balances the earlier onEnter. In the Add cases this also takes the newly attached child out of
  // the running state.
  if (c.parentRunning) parent->onExit();
  child->release();
}

// A parent that is not running sends no enter or exit calls, while cleanup is sent whether or not
// it runs. A finished transition adds the enterFinished calls after all the enter calls. The last
// argument names each instance by its label.
INSTANTIATE_TEST_SUITE_P(
    Table, NodeLifeCycleTest,
    ::testing::Values(
        LifeCycleCase{"AddNotRunning", false, false, Op::Add, false, {}, false},
        LifeCycleCase{"AddRunning", true, false, Op::Add, false, {"child:enter", "grandchild:enter"}, true},
        LifeCycleCase{"AddRunningTransitionFinished",
                      true,
                      true,
                      Op::Add,
                      false,
                      {"child:enter", "grandchild:enter", "child:enterFinished", "grandchild:enterFinished"},
                      true},
        LifeCycleCase{"RemoveNotRunningCleanup",
                      false,
                      false,
                      Op::Remove,
                      true,
                      {"child:cleanup", "grandchild:cleanup"},
                      false},
        LifeCycleCase{"RemoveNotRunningKeep", false, false, Op::Remove, false, {}, false},
        LifeCycleCase{"RemoveRunningCleanup",
                      true,
                      false,
                      Op::Remove,
                      true,
                      {"child:exitStart", "grandchild:exitStart", "child:exit", "grandchild:exit",
                       "child:cleanup", "grandchild:cleanup"},
                      false},
        LifeCycleCase{"RemoveRunningKeep",
                      true,
                      false,
                      Op::Remove,
                      false,
                      {"child:exitStart", "grandchild:exitStart", "child:exit", "grandchild:exit"},
                      false},
        LifeCycleCase{"RemoveAllRunningCleanup",
                      true,
                      false,
                      Op::RemoveAll,
                      true,
                      {"child:exitStart", "grandchild:exitStart", "child:exit", "grandchild:exit",
                       "child:cleanup", "grandchild:cleanup"},
                      false},
        LifeCycleCase{"RemoveAllNotRunningKeep", false, false, Op::RemoveAll, false, {}, false}),
    [](const ::testing::TestParamInfo<LifeCycleCase>& info) { return std::string(info.param.label); });

// The parent counts as running only after its children have entered, and stops counting before
// they exit. The log still records the parent's own enter and exit ahead of the child's.
TEST_F(NodeHierarchyTest, EnterResumesAfterTheChildrenAndExitPausesBeforeThem) {
  CallLog log;
  auto* parent = RecordingNode::create("p", &log);
  auto* child = RecordingNode::create("c", &log);
  parent->addChild(child);
  // Both flags start true, so the expectations also fail if a callback never ran.
  bool parentRunningWhenChildEntered = true;
  child->setOnEnterCallback([&] { parentRunningWhenChildEntered = parent->isRunning(); });
  bool parentRunningWhenChildExited = true;
  child->setOnExitCallback([&] { parentRunningWhenChildExited = parent->isRunning(); });

  parent->onEnter();
  EXPECT_FALSE(parentRunningWhenChildEntered);
  EXPECT_TRUE(parent->isRunning());
  parent->onExit();
  EXPECT_FALSE(parentRunningWhenChildExited);
  EXPECT_EQ(log, (CallLog{"p:enter", "c:enter", "p:exit", "c:exit"}));
}

// Destroying a running parent must neither exit nor clean up its children. It only clears their
// parent pointer and drops its reference.
TEST_F(NodeHierarchyTest, DestructorDetachesChildrenWithoutExitingThem) {
  CallLog log;
  auto* parent = TestNode::create("p");
  // This reference is released below, so the pool's release in clear is the one that destroys the
  // parent.
  parent->retain();
  auto* child = RecordingNode::create("c", &log);
  parent->addChild(child);
  parent->onEnter();
  // The child now has three references: the pool's, the parent's and this one. After the pool is
  // cleared and the parent is gone, only this one remains, which is the count of 1 checked below.
  child->retain();
  log.clear();

  parent->release();
  pool_.clear();  // the parent's last reference goes here

  EXPECT_TRUE(log.empty());
  EXPECT_EQ(child->getParent(), nullptr);
  EXPECT_EQ(child->getReferenceCount(), 1u);
  // The child entered with the parent and was never exited, so it is exited by hand before the
  // last release destroys it.
  child->onExit();
  child->release();
}

// --- refusals that would corrupt the tree ---

TEST_F(NodeHierarchyTest, AddChildRefusesWhatWouldCorruptTheTree) {
  // Captures log output so each refusal can be matched by a substring of its message.
  LogCapture capture;
  auto* root = TestNode::create("root");
  auto* middle = TestNode::create("middle");
  auto* leaf = TestNode::create("leaf");
  auto* other = TestNode::create("other");
  root->addChild(middle);
  middle->addChild(leaf);

  struct Attempt {
    Node* parent;
    Node* child;
    const char* reason;
  };
  // Each attempt would break the tree: a null child, a node that would get a second parent,
  // re-adding an existing child, or making the root a descendant of its own leaf.
  const Attempt attempts[] = {
      {leaf, nullptr, "null child"},
      {other, leaf, "already has a parent"},
      {middle, leaf, "already has a parent"},  // the same node twice
      {leaf, root, "ancestors"},               // a cycle
  };
  for (const Attempt& a : attempts) {
    LogCapture::lines().clear();
    // Both overloads are tried and each must refuse. The log was cleared first, so a message left
    // from an earlier attempt cannot satisfy the check.
    a.parent->addChild(a.child, 0, 7);
    a.parent->addChild(a.child);
    EXPECT_TRUE(capture.contains(a.reason)) << a.reason;
  }
  LogCapture::lines().clear();
  // Adding a node to itself is the shortest cycle and draws the ancestor message.
  other->addChild(other);
  EXPECT_TRUE(capture.contains("this node or one of its ancestors"));

  // After all the refusals the tree is exactly as built, with no partial link left behind.
  EXPECT_EQ(names(root->getChildren()), std::vector<std::string>{"middle"});
  EXPECT_EQ(names(middle->getChildren()), std::vector<std::string>{"leaf"});
  EXPECT_EQ(leaf->getChildrenCount(), 0u);
  EXPECT_EQ(other->getChildrenCount(), 0u);
  EXPECT_EQ(leaf->getParent(), middle);
  EXPECT_EQ(root->getParent(), nullptr);
}

// --- child order ---

TEST_F(NodeHierarchyTest, ChildrenSortByLocalZThenArrival) {
  // Z values 1, -1, 1, 0 for a, b, c and d sort to b, d, a, c. Lower Z comes first, and a precedes
  // c because it arrived first.
  auto* parent = TestNode::create("p");
  parent->addChild(TestNode::create("a"), 1);
  parent->addChild(TestNode::create("b"), -1);
  parent->addChild(TestNode::create("c"), 1);
  parent->addChild(TestNode::create("d"), 0);
  parent->sortAllChildren();
  EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"b", "d", "a", "c"}));

  // The same Z through the setter changes nothing; reorderChild with it moves the child behind its
  // equal-Z siblings.
  parent->getChildByName("a")->setLocalZOrder(1);
  parent->sortAllChildren();
  EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"b", "d", "a", "c"}));
  // reorderChild counts as a fresh arrival even with an unchanged Z, so a now follows c, the other
  // child at Z 1.
  parent->reorderChild(parent->getChildByName("a"), 1);
  parent->sortAllChildren();
  EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"b", "d", "c", "a"}));

  // Raising b to 5 puts it last, since Z outranks arrival.
  parent->getChildByName("b")->setLocalZOrder(5);
  parent->sortAllChildren();
  EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"d", "c", "a", "b"}));
}

TEST_F(NodeHierarchyTest, AddChildFormsKeepOrSetTagNameAndZ) {
  auto* parent = TestNode::create("p");
  auto* a = TestNode::create("a");
  a->setLocalZOrder(4);
  a->setTag(9);
  // The plain form keeps the Z and tag already set on the node.
  parent->addChild(a);
  EXPECT_EQ(a->getLocalZOrder(), 4);
  EXPECT_EQ(a->getName(), "a");
  EXPECT_EQ(a->getTag(), 9);

  auto* b = TestNode::create("b");
  // The Z-and-tag form overwrites both but leaves the name alone.
  parent->addChild(b, -2, 3);
  EXPECT_EQ(b->getLocalZOrder(), -2);
  EXPECT_EQ(b->getTag(), 3);
  EXPECT_EQ(b->getName(), "b");

  auto* c = TestNode::create("old");
  c->setTag(5);
  // The name form replaces the name but leaves the tag alone.
  parent->addChild(c, 1, std::string("new"));
  EXPECT_EQ(c->getName(), "new");
  EXPECT_EQ(c->getTag(), 5);
}

// --- lookup ---

TEST_F(NodeHierarchyTest, LookupByTagAndNameFindsTheFirstInChildOrder) {
  auto* parent = TestNode::create("p");
  auto* first = TestNode::create("twin");
  auto* second = TestNode::create("twin");
  parent->addChild(first, 0, 4);
  parent->addChild(second, 0, 4);
  // Both children share tag 4 and the name "twin", so each lookup must return the first in child
  // order.
  EXPECT_EQ(parent->getChildByTag(4), first);
  EXPECT_EQ(parent->getChildByName("twin"), first);
  EXPECT_EQ(parent->getChildByTag(5), nullptr);
  // Names must match whole; a prefix finds nothing.
  EXPECT_EQ(parent->getChildByName("tw"), nullptr);

  // Only the first match is removed, so the second becomes the one found by tag.
  parent->removeChildByTag(4);
  EXPECT_EQ(parent->getChildByTag(4), second);
  parent->removeChildByName("twin");
  EXPECT_EQ(parent->getChildrenCount(), 0u);
  parent->removeChildByName("twin");  // nothing left: nothing happens
  parent->removeChild(first);         // not a child: nothing happens
}

TEST_F(NodeHierarchyTest, EnumerateChildrenMatchesPatternsByLevel) {
  // root -> {alpha -> {leaf1, leaf2}, beta -> {leaf1}, gamma}
  auto* root = TestNode::create("root");
  auto* alpha = TestNode::create("alpha");
  auto* beta = TestNode::create("beta");
  root->addChild(alpha);
  root->addChild(beta);
  root->addChild(TestNode::create("gamma"));
  alpha->addChild(TestNode::create("leaf1"));
  alpha->addChild(TestNode::create("leaf2"));
  beta->addChild(TestNode::create("leaf1"));

  struct Case {
    const char* pattern;
    std::vector<std::string> found;  // "parent/name"
    bool badPattern;
  };
  // A segment is a regular expression over the whole name, tried against the direct children of
  // the node searched. "/" steps one level down, and a leading "//" searches the whole subtree. An
  // invalid expression finds nothing and logs a complaint. ".*a" catches alpha, beta and gamma
  // because each ends in a.
  const Case cases[] = {
      {"alpha", {"root/alpha"}, false},
      {"a.*", {"root/alpha"}, false},
      {".*a", {"root/alpha", "root/beta", "root/gamma"}, false},
      {"alph", {}, false},  // the whole name must match
      {"alpha/leaf.", {"alpha/leaf1", "alpha/leaf2"}, false},
      {".*/leaf1", {"alpha/leaf1", "beta/leaf1"}, false},
      {"//leaf1", {"alpha/leaf1", "beta/leaf1"}, false},
      {"//beta", {"root/beta"}, false},
      {"(unclosed", {}, true},
      {"//[z-a]", {}, true},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case ties any logged complaint to this pattern alone.
    LogCapture capture;
    std::vector<std::string> found;
    root->enumerateChildren(c.pattern, [&](Node* node) {
      found.push_back(node->getParent()->getName() + "/" + node->getName());
      // Returning false lets the search go on.
      return false;
    });
    EXPECT_EQ(found, c.found) << c.pattern;
    EXPECT_EQ(capture.contains("bad name pattern"), c.badPattern) << c.pattern;
  }

  int calls = 0;
  // Three leaves match (alpha's two and beta's one), so stopping after the second shows up as a
  // count of 2 rather than 3.
  root->enumerateChildren("//leaf.", [&](Node*) { return ++calls == 2; });
  EXPECT_EQ(calls, 2);  // stops when the callback says so
}

TEST_F(NodeHierarchyTest, GetSceneFindsTheSceneAtTheRootOnly) {
  auto* scene = Scene::create();
  auto* a = TestNode::create("a");
  auto* b = TestNode::create("b");
  auto* c = TestNode::create("c");
  scene->addChild(a);
  a->addChild(b);
  b->addChild(c);
  // getScene walks up to the root and returns it when it is a Scene. A scene asked about itself
  // gets nullptr, as does any node whose root is not a scene.
  EXPECT_EQ(c->getScene(), scene);
  EXPECT_EQ(a->getScene(), scene);
  EXPECT_EQ(scene->getScene(), nullptr);

  auto* root = TestNode::create("root");
  auto* d = TestNode::create("d");
  root->addChild(d);
  EXPECT_EQ(d->getScene(), nullptr);
  EXPECT_EQ(root->getScene(), nullptr);
}

TEST_F(NodeHierarchyTest, DescriptionsFormatTheTag) {
  auto* node = TestNode::create();
  node->setTag(42);
  EXPECT_EQ(node->getDescription(), "<Node | Tag = 42");
  auto* scene = Scene::create();
  scene->setTag(3);
  EXPECT_EQ(scene->getDescription(), "<Scene | tag = 3>");
}

TEST_F(NodeHierarchyTest, UserObjectIsRetainedAndReplaced) {
  auto* node = TestNode::create();
  auto* first = TestNode::create();
  auto* second = TestNode::create();
  node->setUserObject(first);
  // A count of 2 is the pool's reference plus the one the node takes.
  EXPECT_EQ(first->getReferenceCount(), 2u);
  node->setUserObject(first);  // the same object again keeps one reference
  EXPECT_EQ(first->getReferenceCount(), 2u);
  node->setUserObject(second);
  // Replacing the object releases the old one; clearing it with nullptr releases the current one.
  EXPECT_EQ(first->getReferenceCount(), 1u);
  EXPECT_EQ(second->getReferenceCount(), 2u);
  node->setUserObject(nullptr);
  EXPECT_EQ(second->getReferenceCount(), 1u);
}

}  // namespace
}  // namespace mirelo
